// The report file: for every IPv4 packet, each address that is not the machine's
// own, with the packet's length, as two lines.
#pragma once

#include "TextFile.h"

#include <cstdint>
#include <string_view>

inline constexpr std::string_view ReportName = "report.data";

// Appends one record: the address line, then the length in decimal.
void WriteReportRecord(TextFile& Report, std::string_view Address, std::int32_t Size);
