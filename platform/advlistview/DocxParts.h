// The WordprocessingML parts of a document that holds one table. The main
// part is produced piece by piece, so that a list of any length is written
// without holding its whole text.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <string>
#include <vector>

extern const char* const DocxContentTypes;
extern const char* const DocxPackageRels;

class TDocumentXml {
public:
    TDocumentXml(const TListRows& Rows, const std::vector<TListColumn>& Columns);

    // Starts again from the first piece.
    void Rewind() { FStep = 0; }
    // Replaces Piece with the next piece of the part; false when all is given.
    bool Next(std::string& Piece);
    // The size of the whole part in bytes.
    std::size_t Size();

private:
    void Head(std::string& Out) const;
    void Row(std::string& Out, std::size_t Row) const;

    const TListRows& FRows;
    const std::vector<TListColumn>& FColumns;
    bool FTable;
    std::size_t FStep = 0; // 0 head, 1..Count rows, Count+1 tail
};

// Appends UTF-8 text that XML can hold as the runs of a paragraph: tabs and
// line breaks become their elements.
void AppendRunText(std::string& Out, std::string_view Utf8);
