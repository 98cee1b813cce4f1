#include "ExportHtml.h"

#include "Errors.h"
#include "ListCells.h"
#include "TextFile.h"

namespace {

void WriteCaptionRow(TextFile& File, const std::vector<TListColumn>& Columns) {
    File.WriteLine("<tr>");
    std::string line;
    for (const TListColumn& column : Columns) {
        line = "<td nowrap BGCOLOR=\"";
        line += HtmlCaptionColor;
        line += "\"><B>";
        if (column.Caption.empty()) {
            line += "<BR>";
        } else {
            AppendMarkup(line, CaptionUtf8(column));
        }
        line += "</B></td>";
        File.WriteLine(line);
    }
    File.WriteLine("</tr>");
}

void WriteRow(TextFile& File, const TListRows& Rows, const std::vector<TListColumn>& Columns,
              std::size_t Row, std::string& Line, std::string& Text) {
    File.WriteLine("<tr>");
    for (std::size_t column = 0; column < Columns.size(); ++column) {
        Line = "<td nowrap>";
        Text.clear();
        AppendCellUtf8(Text, Rows, Columns, Row, column);
        if (Text.empty()) {
            Line += column == 0 ? "<br>" : "<BR>";
        } else {
            AppendMarkup(Line, Text);
        }
        Line += "</td>";
        File.WriteLine(Line);
    }
    File.WriteLine("</tr>");
}

} // namespace

void ExportHtml(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName) {
    if (Rows.Empty() || Columns.empty()) {
        return;
    }
    TextFile file;
    try {
        file.Replace(FileName);
    } catch (const EInOutError&) {
        throw Exception("File " + FileName + " not found");
    }
    file.WriteLine(R"(<table border="1" cellspacing="0" width="100%">)");
    WriteCaptionRow(file, Columns);
    std::string line;
    std::string text;
    for (std::size_t row = 0; row < Rows.Count(); ++row) {
        WriteRow(file, Rows, Columns, row, line, text);
    }
    file.WriteLine("</table><p>");
    file.Close();
}
