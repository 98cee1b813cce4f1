// The list as a Word document (.docx): one table of the list's rows and
// columns, no caption row, column 0 holding the row's caption.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <vector>

// A list without rows or columns gives a document without a table. Failures
// raise an error with the zip library's own text.
void ExportDocx(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName);
