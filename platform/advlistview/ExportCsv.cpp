#include "ExportCsv.h"

#include "ExportFile.h"
#include "ListCells.h"
#include "ListErrors.h"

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
    TExportFile File;
    if (const int Error = File.Create(FileName); Error != 0) {
        RaiseIoError(IoErrorCode(Error));
    }
    std::string Line;
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        if (Column > 0) {
            Line += ',';
        }
        AppendField(Line, CaptionUtf8(Columns[Column]));
    }
    Line += "\r\n";
    File.Write(Line);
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
        Line += "\r\n";
        File.Write(Line);
    }
    File.Close();
}
