// The list as an Excel workbook (.xlsx): one worksheet whose block from A1
// holds the list's rows and columns, no caption row, every text a string.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <vector>

// A list larger than a worksheet raises an error and writes nothing; so does
// any failure of the workbook library, with its own text.
void ExportXlsx(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName);
