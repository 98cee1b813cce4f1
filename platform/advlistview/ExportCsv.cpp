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
    const bool guarded = StartsLikeAFormula(Utf8);
    const bool quoted = Utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) {
        Line += '"';
    }
    if (guarded) {
        Line += '\'';
    }
    for (const char c : Utf8) {
        if (c == '"') {
            Line += '"';
        }
        Line += c;
    }
    if (quoted) {
        Line += '"';
    }
}

} // namespace

void ExportCsv(const TListRows& Rows, const std::vector<TListColumn>& Columns,
               const std::string& FileName) {
    if (Rows.Empty() || Columns.empty()) {
        return;
    }
    TextFile file;
    file.Replace(FileName);
    std::string line;
    for (std::size_t column = 0; column < Columns.size(); ++column) {
        if (column > 0) {
            line += ',';
        }
        AppendField(line, CaptionUtf8(Columns[column]));
    }
    file.WriteLine(line);
    std::string text;
    for (std::size_t row = 0; row < Rows.Count(); ++row) {
        line.clear();
        const std::size_t cells = std::min(Rows.SubItemCount(row) + 1, Columns.size());
        for (std::size_t column = 0; column < cells; ++column) {
            if (column > 0) {
                line += ',';
            }
            text.clear();
            AppendCellUtf8(text, Rows, Columns, row, column);
            AppendField(line, text);
        }
        file.WriteLine(line);
    }
    file.Close();
}
