#include "ReportSummary.h"

#include "Convert.h"
#include "TallyTable.h"
#include "TextFile.h"

std::vector<ReportRow> SummarizeReport(const std::string& FileName) {
    TextFile Report;
    Report.Reset(FileName);
    TallyTable ByAddress;
    std::vector<std::string> FirstLengths; // by the address's number
    while (!Report.Eof()) {
        const std::string Address = Report.ReadLine();
        std::string Length = Report.ReadLine();
        if (ByAddress.Add(Address, TextToNumber(Length)))
            FirstLengths.push_back(std::move(Length));
    }
    Report.Close();

    std::vector<ReportRow> Rows;
    Rows.reserve(ByAddress.Size());
    for (std::size_t I = 0; I < ByAddress.Size(); ++I) {
        const std::int64_t Hits = ByAddress.Hits(I);
        // A single record shows its length line as read.
        Rows.push_back({std::string(ByAddress.Key(I)), NumberToText(Hits),
                        Hits == 1 ? FirstLengths[I] : NumberToText(ByAddress.Total(I))});
    }
    return Rows;
}
