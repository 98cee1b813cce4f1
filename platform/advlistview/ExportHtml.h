// The list as an HTML table: a caption row on a coloured background, then
// one table row per list row.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <vector>

// The caption cells' background: the classic colour of active window borders,
// for want of such a system colour here.
inline constexpr const char* HtmlCaptionColor = "#B4B4B4";

// Writes nothing when the list has no row or no column. A file that cannot be
// created raises "File <name> not found". A failure leaves the file as it was.
void ExportHtml(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                const std::string& FileName);
