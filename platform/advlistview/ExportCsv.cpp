#include "ExportCsv.h"

#include "ListCells.h"
#include "TextFile.h"

#include <algorithm>

namespace {

void AppendField(std::string& Line, std::string_view Utf8) {
    if (Utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        Line += Utf8;
        return;
    }
    Line += '"';
    for (const char C : Utf8) {
        if (C == '"') {
            Line += '"';
        }
        Line += C;
    }
    Line += '"';
}

} // namespace

void ExportCsv(const TListRows& Rows, const std::vector<TListColumn>& Columns,
               const std::string& FileName) {
    if (Rows.Empty() || Columns.empty()) {
        return;
    }
    TextFile File;
    File.Rewrite(FileName);
    std::string Line;
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        if (Column > 0) {
            Line += ',';
        }
        AppendField(Line, CaptionUtf8(Columns[Column]));
    }
    File.WriteLine(Line);
    std::string Text;
    for (std::size_t Row = 0; Row < Rows.Count(); ++Row) {
        Line.clear();
        const std::size_t Cells = std::min(Rows.SubItemCount(Row) + 1, Columns.size());
        for (std::size_t Column = 0; Column < Cells; ++Column) {
            if (Column > 0) {
                Line += ',';
            }
            Text.clear();
            AppendUtf8(Text, CellText(Rows, Row, Column), Columns[Column].Decoding);
            AppendField(Line, Text);
        }
        File.WriteLine(Line);
    }
    File.Close();
}
