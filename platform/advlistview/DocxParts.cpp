#include "DocxParts.h"

#include "ListCells.h"

#include <algorithm>
#include <numeric>

const char* const DocxContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char* const DocxPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>";

namespace {

// A4 portrait with margins of one inch, in twentieths of a point, as the
// section properties at the body's end give them.
constexpr int PageWidth = 11906;
constexpr int Margin = 1440;
constexpr int TwipsPerPixel = 15; // at 96 pixels per inch

const char* const BodyStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body>";

const char* const TableProperties =
    "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "</w:tblBorders></w:tblPr>";

const char* const BodyEnd = "<w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                            "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
                            "w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                            "</w:sectPr></w:body></w:document>";

} // namespace

void AppendRunText(std::string& Out, std::string_view Utf8) {
    const char* const textStart = "<w:t xml:space=\"preserve\">";
    Out += "<w:r>";
    Out += textStart;
    for (;;) {
        const std::size_t stop = Utf8.find_first_of("\t\r\n");
        AppendMarkup(Out, Utf8.substr(0, stop));
        if (stop == std::string_view::npos) {
            break;
        }
        Out += Utf8[stop] == '\t' ? "</w:t><w:tab/>" : "</w:t><w:br/>";
        Out += textStart;
        const bool crLf = Utf8.compare(stop, 2, "\r\n") == 0;
        Utf8.remove_prefix(stop + (crLf ? 2 : 1));
    }
    Out += "</w:t></w:r>";
}

TDocumentXml::TDocumentXml(const TListRows& Rows, const std::vector<TListColumn>& Columns)
    : FRows(Rows), FColumns(Columns), FTable(!Rows.Empty() && !Columns.empty()) {}

bool TDocumentXml::Next(std::string& Piece) {
    Piece.clear();
    const std::size_t rows = FTable ? FRows.Count() : 0;
    if (FStep > rows + 1) {
        return false;
    }
    if (FStep == 0) {
        Head(Piece);
    } else if (FStep <= rows) {
        Row(Piece, FStep - 1);
    } else {
        if (FTable) {
            Piece += "</w:tbl>";
        }
        Piece += BodyEnd;
    }
    ++FStep;
    return true;
}

std::size_t TDocumentXml::Size() {
    Rewind();
    std::size_t total = 0;
    std::string piece;
    while (Next(piece)) {
        total += piece.size();
    }
    Rewind();
    return total;
}

// The body's start and the table's grid: the columns keep the proportions of
// their widths in the list, narrowed to the page's text width when wider.
void TDocumentXml::Head(std::string& Out) const {
    Out += BodyStart;
    if (!FTable) {
        return;
    }
    Out += TableProperties;
    const long pixels = std::accumulate(
        FColumns.begin(), FColumns.end(), 0L,
        [](long Sum, const TListColumn& Column) { return Sum + std::max(Column.Width, 1); });
    const long textWidth = PageWidth - 2 * Margin;
    const bool narrow = pixels * TwipsPerPixel > textWidth;
    Out += "<w:tblGrid>";
    for (const TListColumn& column : FColumns) {
        const long width = std::max(column.Width, 1);
        const long twips = narrow ? width * textWidth / pixels : width * TwipsPerPixel;
        Out += "<w:gridCol w:w=\"" + std::to_string(twips) + "\"/>";
    }
    Out += "</w:tblGrid>";
}

void TDocumentXml::Row(std::string& Out, std::size_t Row) const {
    std::string text;
    Out += "<w:tr>";
    for (std::size_t column = 0; column < FColumns.size(); ++column) {
        text.clear();
        AppendCellUtf8(text, FRows, FColumns, Row, column);
        ReplaceNonXml(text);
        if (text.empty()) {
            Out += "<w:tc><w:p/></w:tc>";
            continue;
        }
        Out += "<w:tc><w:p>";
        AppendRunText(Out, text);
        Out += "</w:p></w:tc>";
    }
    Out += "</w:tr>";
}
