/*
 * Copies the list cell by cell into the single worksheet of a workbook that libxlsxwriter builds
 * under the export target's scratch name. Closing the workbook is what writes it out, so Commit
 * comes after the close has succeeded; a library error on the way leaves through Target.Raise with
 * the library's text.
 */
#include "ExportXlsx.h"

#include "Errors.h"
#include "ExportTarget.h"
#include "ListCells.h"

#include <memory>
#include <xlsxwriter.h>

namespace {

struct TWorkbookFree {
    void operator()(lxw_workbook* Book) const { lxw_workbook_free(Book); }
};

[[noreturn]] void RaiseWorkbookError(const TExportTarget& Target, lxw_error Error) {
    Target.Raise(lxw_strerror(Error));
}

} // namespace

void ExportXlsx(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName) {
    // Both limits are counts, so a list of exactly 1048576 rows still passes. The check comes
    // before the target is created.
    if (Rows.Count() > LXW_ROW_MAX || Columns.size() > LXW_COL_MAX) {
        throw Exception("The list has more rows or columns than a worksheet holds");
    }
    TExportTarget Target(FileName);
    lxw_workbook_options Options{};
    Options.constant_memory = LXW_TRUE; // rows go to a temporary file as they are written
    Options.use_zip64 = LXW_TRUE;
    // Declared after Target, so an exception frees the workbook before the target is destroyed.
    std::unique_ptr<lxw_workbook, TWorkbookFree> Book(
        workbook_new_opt(Target.ScratchName().c_str(), &Options));
    lxw_worksheet* Sheet = Book ? workbook_add_worksheet(Book.get(), nullptr) : nullptr;
    if (Sheet == nullptr) {
        RaiseWorkbookError(Target, LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    std::string Text;
    // With constant_memory the library holds one row at a time, so the rows must be written in
    // ascending order.
    for (std::size_t Row = 0; Row < Rows.Count(); ++Row) {
        for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
            Text.clear();
            AppendCellUtf8(Text, Rows, Columns, Row, Column);
            if (Text.empty()) {
                continue;
            }
            ReplaceNonXml(Text); // zero bytes too, which a C string cannot carry
            const lxw_error Error =
                worksheet_write_string(Sheet, static_cast<lxw_row_t>(Row),
                                       static_cast<lxw_col_t>(Column), Text.c_str(), nullptr);
            if (Error != LXW_NO_ERROR) {
                RaiseWorkbookError(Target, Error);
            }
        }
    }
    const lxw_error Error = workbook_close(Book.release()); // frees the workbook
    if (Error != LXW_NO_ERROR) {
        RaiseWorkbookError(Target, Error);
    }
    Target.Commit();
}
