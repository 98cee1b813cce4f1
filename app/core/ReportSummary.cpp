#include "ReportSummary.h"

#include "Convert.h"
#include "TextFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;

// Bytes that may be read past the end of the bytes in the buffer.
constexpr std::size_t Slack = sizeof(std::uint64_t);

// The bytes of Word that are 0, each marked by its top bit; the lowest mark
// is always right (the ones above a true mark may be false).
std::uint64_t ZeroBytes(std::uint64_t Word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    return (Word - ones) & ~Word & (ones << 7);
}

// The first CR or LF from At on, or End; eight bytes at a time, since lines
// are short and a call per line costs as much as the line.
const char* LineEnd(const char* At, const char* End) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    if constexpr (std::endian::native == std::endian::little) {
        for (; At < End; At += sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, At, sizeof word);
            const std::uint64_t found =
                ZeroBytes(word ^ (ones * '\r')) | ZeroBytes(word ^ (ones * '\n'));
            if (found != 0) {
                return std::min(At + std::countr_zero(found) / 8, End);
            }
        }
        return End;
    }
    return std::find_if(At, End, [](char C) { return C == '\r' || C == '\n'; });
}

// The line that starts at At, and where the next one starts; nullptr when its
// line end may lie beyond End and more bytes are to come (Final is false).
// A line ends at CR LF, a lone LF or a lone CR, as TextFile::ReadLine has it.
const char* NextLine(const char* At, const char* End, bool Final, std::string_view& Line) {
    const char* const stop = LineEnd(At, End);
    Line = {At, static_cast<std::size_t>(stop - At)};
    if (stop == End) {
        return Final ? End : nullptr;
    }
    if (*stop == '\n') {
        return stop + 1;
    }
    if (stop + 1 != End) {
        return stop + 1 + (stop[1] == '\n' ? 1 : 0);
    }
    return Final ? End : nullptr; // an LF may follow in the next block
}

// Records wait a few places before they are counted, while the memory that
// counting them touches is fetched: with many addresses the summary would
// otherwise wait on memory at nearly every record.
class TCountAhead {
public:
    explicit TCountAhead(TReportSummary& Summary) : FSummary(Summary) {}

    void Add(std::string_view Address, std::string_view Length) {
        const std::uint32_t hash = TallyTable::HashOf(Address);
        FSummary.Table().PrefetchSlot(hash);
        if (FCount >= Depth / 2) {
            FSummary.Table().PrefetchEntry(At(FCount - Depth / 2).Hash);
        }
        if (FCount == Depth) {
            CountOldest();
        }
        At(FCount++) = {Address, Length, hash};
    }

    // Counts every waiting record; the texts' bytes may move after this.
    void Drain() {
        while (FCount > 0) {
            CountOldest();
        }
    }

private:
    static constexpr std::size_t Depth = 32;

    struct TWaiting {
        std::string_view Address;
        std::string_view Length;
        std::uint32_t Hash = 0;
    };

    TWaiting& At(std::size_t Place) { return FWaiting[(FFirst + Place) % Depth]; }

    void CountOldest() {
        const TWaiting& oldest = FWaiting[FFirst];
        FSummary.Add(oldest.Address, oldest.Hash, oldest.Length);
        FFirst = (FFirst + 1) % Depth;
        --FCount;
    }

    TReportSummary& FSummary;
    std::array<TWaiting, Depth> FWaiting;
    std::size_t FFirst = 0;
    std::size_t FCount = 0;
};

// Reads the file in large blocks and hands each record's two lines over in
// place; a record cut by a block's end is moved to the front and completed.
// BlockDone runs before bytes that were handed over move or go.
template <typename F, typename G>
void ForEachRecord(TextFile& Report, F Record, G BlockDone) {
    std::vector<char> buffer(BlockSize + Slack);
    std::size_t pos = 0;
    std::size_t end = 0;
    bool final = false;
    for (;;) {
        const char* const begin = buffer.data();
        const char* next = nullptr;
        if (pos != end) {
            std::string_view address;
            std::string_view length;
            const char* afterAddress = NextLine(begin + pos, begin + end, final, address);
            if (afterAddress != nullptr) {
                next = NextLine(afterAddress, begin + end, final, length);
            }
            if (next != nullptr) {
                Record(address, length);
                pos = static_cast<std::size_t>(next - begin);
                continue;
            }
        }
        BlockDone();
        if (pos == end && final) {
            return; // the end of the file is tested before each record
        }
        // More bytes are needed for this record.
        std::memmove(buffer.data(), buffer.data() + pos, end - pos);
        end -= pos;
        pos = 0;
        if (end + Slack == buffer.size()) {
            buffer.resize(buffer.size() * 2); // a record longer than a block
        }
        const std::size_t read = Report.ReadBlock(buffer.data() + end, buffer.size() - Slack - end);
        end += read;
        final = read == 0;
    }
}

// A length as the writer writes it, up to nine digits, is read here at once;
// any other text as the text-to-number conversion has it.
std::int32_t LengthValue(std::string_view Length) {
    if (Length.empty() || Length.size() > 9) {
        return TextToNumber(Length);
    }
    std::int32_t value = 0;
    for (const char digit : Length) {
        if (digit < '0' || digit > '9') {
            return TextToNumber(Length);
        }
        value = value * 10 + (digit - '0');
    }
    return value;
}

} // namespace

void TReportSummary::Add(std::string_view Address, std::uint32_t AddressHash,
                         std::string_view Length) {
    if (FByAddress.Add(Address, AddressHash, LengthValue(Length))) {
        FFirstLengths.push_back(FLengthTexts.Store(Length));
    }
}

ReportRow TReportSummary::Row(std::size_t Number) const {
    const std::int64_t hits = FByAddress.Hits(Number);
    // A single record shows its length line as read.
    return {std::string(FByAddress.Key(Number)), NumberToText(hits),
            hits == 1 ? std::string(FLengthTexts.Text(FFirstLengths[Number]))
                      : NumberToText(FByAddress.Total(Number))};
}

TReportSummary SummarizeReport(const std::string& FileName) {
    TextFile report;
    report.Reset(FileName);
    TReportSummary summary;
    TCountAhead counter(summary);
    ForEachRecord(
        report,
        [&](std::string_view Address, std::string_view Length) { counter.Add(Address, Length); },
        [&] { counter.Drain(); });
    report.Close();
    return summary;
}
