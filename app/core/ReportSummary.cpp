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
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    return (Word - Ones) & ~Word & (Ones << 7);
}

// The first CR or LF from At on, or End; eight bytes at a time, since lines
// are short and a call per line costs as much as the line.
const char* LineEnd(const char* At, const char* End) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    if constexpr (std::endian::native == std::endian::little) {
        for (; At < End; At += sizeof(std::uint64_t)) {
            std::uint64_t Word = 0;
            std::memcpy(&Word, At, sizeof Word);
            const std::uint64_t Found =
                ZeroBytes(Word ^ (Ones * '\r')) | ZeroBytes(Word ^ (Ones * '\n'));
            if (Found != 0)
                return std::min(At + std::countr_zero(Found) / 8, End);
        }
        return End;
    }
    return std::find_if(At, End, [](char C) { return C == '\r' || C == '\n'; });
}

// The line that starts at At, and where the next one starts; nullptr when its
// line end may lie beyond End and more bytes are to come (Final is false).
// A line ends at CR LF, a lone LF or a lone CR, as TextFile::ReadLine has it.
const char* NextLine(const char* At, const char* End, bool Final, std::string_view& Line) {
    const char* const Stop = LineEnd(At, End);
    Line = {At, static_cast<std::size_t>(Stop - At)};
    if (Stop == End)
        return Final ? End : nullptr;
    if (*Stop == '\n')
        return Stop + 1;
    if (Stop + 1 != End)
        return Stop + 1 + (Stop[1] == '\n' ? 1 : 0);
    return Final ? End : nullptr; // an LF may follow in the next block
}

// Records wait a few places before they are counted, while the memory that
// counting them touches is fetched: with many addresses the summary would
// otherwise wait on memory at nearly every record.
class TCountAhead {
public:
    explicit TCountAhead(TReportSummary& Summary) : FSummary(Summary) {}

    void Add(std::string_view Address, std::string_view Length) {
        const std::uint32_t Hash = TallyTable::HashOf(Address);
        FSummary.Table().PrefetchSlot(Hash);
        if (FCount >= Depth / 2)
            FSummary.Table().PrefetchEntry(At(FCount - Depth / 2).Hash);
        if (FCount == Depth)
            CountOldest();
        At(FCount++) = {Address, Length, Hash};
    }

    // Counts every waiting record; the texts' bytes may move after this.
    void Drain() {
        while (FCount > 0)
            CountOldest();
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
        const TWaiting& Oldest = FWaiting[FFirst];
        FSummary.Add(Oldest.Address, Oldest.Hash, Oldest.Length);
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
    std::vector<char> Buffer(BlockSize + Slack);
    std::size_t Pos = 0;
    std::size_t End = 0;
    bool Final = false;
    for (;;) {
        const char* const Begin = Buffer.data();
        const char* Next = nullptr;
        if (Pos != End) {
            std::string_view Address;
            std::string_view Length;
            const char* AfterAddress = NextLine(Begin + Pos, Begin + End, Final, Address);
            if (AfterAddress != nullptr)
                Next = NextLine(AfterAddress, Begin + End, Final, Length);
            if (Next != nullptr) {
                Record(Address, Length);
                Pos = static_cast<std::size_t>(Next - Begin);
                continue;
            }
        }
        BlockDone();
        if (Pos == End && Final)
            return; // the end of the file is tested before each record
        // More bytes are needed for this record.
        std::memmove(Buffer.data(), Buffer.data() + Pos, End - Pos);
        End -= Pos;
        Pos = 0;
        if (End + Slack == Buffer.size())
            Buffer.resize(Buffer.size() * 2); // a record longer than a block
        const std::size_t Read = Report.ReadBlock(Buffer.data() + End, Buffer.size() - Slack - End);
        End += Read;
        Final = Read == 0;
    }
}

// A length as the writer writes it, up to nine digits, is read here at once;
// any other text as the text-to-number conversion has it.
std::int32_t LengthValue(std::string_view Length) {
    if (Length.empty() || Length.size() > 9)
        return TextToNumber(Length);
    std::int32_t Value = 0;
    for (const char Digit : Length) {
        if (Digit < '0' || Digit > '9')
            return TextToNumber(Length);
        Value = Value * 10 + (Digit - '0');
    }
    return Value;
}

} // namespace

void TReportSummary::Add(std::string_view Address, std::uint32_t AddressHash,
                         std::string_view Length) {
    if (FByAddress.Add(Address, AddressHash, LengthValue(Length)))
        FFirstLengths.push_back(FLengthTexts.Store(Length));
}

ReportRow TReportSummary::Row(std::size_t Number) const {
    const std::int64_t Hits = FByAddress.Hits(Number);
    // A single record shows its length line as read.
    return {std::string(FByAddress.Key(Number)), NumberToText(Hits),
            Hits == 1 ? std::string(FLengthTexts.Text(FFirstLengths[Number]))
                      : NumberToText(FByAddress.Total(Number))};
}

TReportSummary SummarizeReport(const std::string& FileName) {
    TextFile Report;
    Report.Reset(FileName);
    TReportSummary Summary;
    TCountAhead Counter(Summary);
    ForEachRecord(
        Report,
        [&](std::string_view Address, std::string_view Length) { Counter.Add(Address, Length); },
        [&] { Counter.Drain(); });
    Report.Close();
    return Summary;
}
