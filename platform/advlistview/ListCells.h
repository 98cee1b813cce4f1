// A list's cells as the exports and the printout read them: by row and column,
// column 0 being the row's caption, and as UTF-8.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <string_view>
#include <vector>

// The text in a column of a row; empty for a sub-item the row lacks.
std::string_view CellText(const TListRows& Rows, std::size_t Row, std::size_t Column);

// Appends Text, read with the column's decoding, as valid UTF-8: a byte that
// is no part of a UTF-8 character becomes U+FFFD.
void AppendUtf8(std::string& Out, std::string_view Text, TCellDecoding Decoding);

// Replaces, in UTF-8 text, each character that an XML document cannot hold
// (control characters other than tab, line feed and carriage return; U+FFFE,
// U+FFFF) with U+FFFD.
void ReplaceNonXml(std::string& Utf8);

// Appends text to HTML or XML markup: ampersand, less-than, greater-than and
// double quote as their character references.
void AppendMarkup(std::string& Out, std::string_view Text);

// Appends a cell, read with its column's decoding, as UTF-8.
void AppendCellUtf8(std::string& Out, const TListRows& Rows,
                    const std::vector<TListColumn>& Columns, std::size_t Row, std::size_t Column);

// A column's caption as UTF-8.
std::string CaptionUtf8(const TListColumn& Column);
