#include "ReportList.h"

#include "Convert.h"
#include "ReportSummary.h"
#include "TAdvListView.h"

// The file's bytes read one byte one character, whatever they are.
void AddReportColumns(TAdvListView& List) {
    List.AddColumn("#", 100, TColumnAlign::Left, TCellDecoding::Latin1);
    List.AddColumn("IP", 125, TColumnAlign::Left, TCellDecoding::Latin1);
    List.AddColumn("Hits", 150, TColumnAlign::Left, TCellDecoding::Latin1);
    List.AddColumn("Total data (bytes)", 150, TColumnAlign::Right, TCellDecoding::Latin1);
}

void ShowReportSummary(TAdvListView& List, const std::string& FileName) {
    List.Clear();
    // The summary's working data goes as soon as the rows are in the list.
    const TReportSummary summary = SummarizeReport(FileName);
    for (std::size_t i = 0; i < summary.Size(); ++i) {
        const ReportRow row = summary.Row(i);
        List.AddItem(NumberToText(static_cast<std::int64_t>(i) + 1));
        List.AddSubItem(row.Address);
        List.AddSubItem(row.Hits);
        List.AddSubItem(row.Total);
    }
}
