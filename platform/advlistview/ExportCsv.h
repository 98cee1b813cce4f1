// The list as comma-separated text: a caption line, then one line per row.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <vector>

// Writes nothing when the list has no row or no column. A text holding a
// comma, a double quote or a line break is quoted, its quotes doubled, so that
// frame bytes cannot split a line or a field; a text that begins with "=", "+",
// "-", "@", a tab or a CR gets a leading "'", so that no spreadsheet takes frame
// bytes for a formula. Failures raise run-time I/O errors and leave the file as
// it was.
void ExportCsv(const TListRows& Rows, const std::vector<TListColumn>& Columns,
               const std::string& FileName);
