#include "ExportCsv.h"

#include "ListCells.h"
#include "TextFile.h"

#include <algorithm>

namespace {

// A spreadsheet runs a field that begins like this as a formula.
bool StartsLikeAFormula(std::string_view Utf8) {
    return !Utf8.empty() &&
           std::string_view("=+-@\t\r").find(Utf8.front()) != std::string_view::npos;
}

void AppendField(std::string& Line, std::string_view Utf8) {
    const bool Guarded = StartsLikeAFormula(Utf8);
    const bool Quoted = Utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (Quoted) {
        Line += '"';
    }
    if (Guarded) {
        Line += '\'';
    }
    for (const char C : Utf8) {
        if (C == '"') {
            Line += '"';
        }
        Line += C;
    }
    if (Quoted) {
        Line += '"';
    }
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
            AppendCellUtf8(Text, Rows, Columns, Row, Column);
            AppendField(Line, Text);
        }
        File.WriteLine(Line);
    }
    File.Close();
}
