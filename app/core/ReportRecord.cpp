#include "ReportRecord.h"

#include "Convert.h"

void WriteReportRecord(TextFile& Report, std::string_view Address, std::int32_t Size) {
    Report.WriteLine(Address);
    Report.WriteLine(NumberToText(Size));
}
