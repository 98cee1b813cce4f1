#include "ReportRecord.h"

#include <charconv>
#include <iterator>

void WriteReportRecord(TextFile& Report, std::string_view Address, std::int32_t Size) {
    // Plain decimal, as NumberToText writes it, without a string per record.
    char digits[11];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), Size).ptr;
    // One record: a full disk keeps both lines or neither.
    Report.WriteRecord({Address, std::string_view(digits, static_cast<std::size_t>(end - digits))});
}
