#include "ExportHtml.h"

#include "ExportFile.h"
#include "ListCells.h"
#include "ListErrors.h"

void ExportHtml(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName) {
    if (Rows.Empty() || Columns.empty()) {
        return;
    }
    TExportFile File;
    if (File.Create(FileName) != 0) {
        RaiseError("File " + FileName + " not found");
    }
    std::string Line = "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n<tr>\r\n";
    File.Write(Line);
    std::string Text;
    for (const TListColumn& Column : Columns) {
        Line = "<td nowrap BGCOLOR=\"";
        Line += HtmlCaptionColor;
        Line += "\"><B>";
        if (Column.Caption.empty()) {
            Line += "<BR>";
        } else {
            AppendMarkup(Line, CaptionUtf8(Column));
        }
        Line += "</B></td>\r\n";
        File.Write(Line);
    }
    File.Write("</tr>\r\n");
    for (std::size_t Row = 0; Row < Rows.Count(); ++Row) {
        Line = "<tr>\r\n";
        for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
            Line += "<td nowrap>";
            Text.clear();
            AppendUtf8(Text, CellText(Rows, Row, Column), Columns[Column].Decoding);
            if (Text.empty()) {
                Line += Column == 0 ? "<br>" : "<BR>";
            } else {
                AppendMarkup(Line, Text);
            }
            Line += "</td>\r\n";
        }
        Line += "</tr>\r\n";
        File.Write(Line);
    }
    File.Write("</table><p>\r\n");
    File.Close();
}
