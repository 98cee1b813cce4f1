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
    if (Rows.Count() > LXW_ROW_MAX || Columns.size() > LXW_COL_MAX) {
        throw Exception("The list has more rows or columns than a worksheet holds");
    }
    TExportTarget target(FileName);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to a temporary file as they are written
    options.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, TWorkbookFree> book(
        workbook_new_opt(target.ScratchName().c_str(), &options));
    lxw_worksheet* sheet = book ? workbook_add_worksheet(book.get(), nullptr) : nullptr;
    if (sheet == nullptr) {
        RaiseWorkbookError(target, LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    std::string text;
    for (std::size_t row = 0; row < Rows.Count(); ++row) {
        for (std::size_t column = 0; column < Columns.size(); ++column) {
            text.clear();
            AppendCellUtf8(text, Rows, Columns, row, column);
            if (text.empty()) {
                continue;
            }
            ReplaceNonXml(text); // zero bytes too, which a C string cannot carry
            const lxw_error error =
                worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                       static_cast<lxw_col_t>(column), text.c_str(), nullptr);
            if (error != LXW_NO_ERROR) {
                RaiseWorkbookError(target, error);
            }
        }
    }
    const lxw_error error = workbook_close(book.release()); // frees the workbook
    if (error != LXW_NO_ERROR) {
        RaiseWorkbookError(target, error);
    }
    target.Commit();
}
