// The per-address summary of a report file.
#pragma once

#include "TallyTable.h"
#include "TextArena.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row of the summary; its caption is its position from 1.
struct ReportRow {
    std::string Address; // as read
    std::string Hits;    // the number of records, in decimal
    std::string Total;   // the sum of their lengths; for a single record its length line as read

    bool operator==(const ReportRow&) const = default;
};

// The rows of one summary, kept compactly until they are shown.
class TReportSummary {
public:
    std::size_t Size() const noexcept { return FByAddress.Size(); }
    // Row Number, from 0, in the order in which the addresses first occur.
    ReportRow Row(std::size_t Number) const;

    // Counts one record; AddressHash is TallyTable::HashOf(Address).
    void Add(std::string_view Address, std::uint32_t AddressHash, std::string_view Length);
    const TallyTable& Table() const { return FByAddress; }

private:
    TallyTable FByAddress;
    std::vector<TTextArena::TRef> FFirstLengths; // by the address's number
    TTextArena FLengthTexts;
};

// Reads the report file once; addresses compared exactly. A missing or
// unreadable file raises EInOutError.
TReportSummary SummarizeReport(const std::string& FileName);
