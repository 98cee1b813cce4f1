#include "ExportHtml.h"

#include "Errors.h"
#include "ListCells.h"
#include "TextFile.h"

namespace {

void WriteCaptionRow(TextFile& File, const std::vector<TListColumn>& Columns) {
    File.WriteLine("<tr>");
    std::string Line;
    for (const TListColumn& Column : Columns) {
        Line = "<td nowrap BGCOLOR=\"";
        Line += HtmlCaptionColor;
        Line += "\"><B>";
        if (Column.Caption.empty())
            Line += "<BR>";
        else
            AppendMarkup(Line, CaptionUtf8(Column));
        Line += "</B></td>";
        File.WriteLine(Line);
    }
    File.WriteLine("</tr>");
}

void WriteRow(TextFile& File, const TListRows& Rows, const std::vector<TListColumn>& Columns,
              std::size_t Row, std::string& Line, std::string& Text) {
    File.WriteLine("<tr>");
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        Line = "<td nowrap>";
        Text.clear();
        AppendCellUtf8(Text, Rows, Columns, Row, Column);
        if (Text.empty())
            Line += Column == 0 ? "<br>" : "<BR>";
        else
            AppendMarkup(Line, Text);
        Line += "</td>";
        File.WriteLine(Line);
    }
    File.WriteLine("</tr>");
}

} // namespace

void ExportHtml(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName) {
    if (Rows.Empty() || Columns.empty())
        return;
    TextFile File;
    try {
        File.Rewrite(FileName);
    } catch (const EInOutError&) {
        throw Exception("File " + FileName + " not found");
    }
    File.WriteLine("<table border=\"1\" cellspacing=\"0\" width=\"100%\">");
    WriteCaptionRow(File, Columns);
    std::string Line;
    std::string Text;
    for (std::size_t Row = 0; Row < Rows.Count(); ++Row)
        WriteRow(File, Rows, Columns, Row, Line, Text);
    File.WriteLine("</table><p>");
    File.Close();
}
