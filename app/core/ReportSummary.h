// The per-address summary of a report file.
#pragma once

#include <string>
#include <vector>

// One row of the summary; its caption is its position from 1.
struct ReportRow {
    std::string Address; // as read
    std::string Hits;    // the number of records, in decimal
    std::string Total;   // the sum of their lengths; for a single record its length line as read

    bool operator==(const ReportRow&) const = default;
};

// Reads the report file once; rows in the order in which the addresses first occur,
// addresses compared exactly. A missing or unreadable file raises EInOutError.
std::vector<ReportRow> SummarizeReport(const std::string& FileName);
