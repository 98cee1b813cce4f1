/*
 * Reads cells out of the row store and turns their bytes into text fit for the exports.
 * AppendCellUtf8 joins the two steps: CellText picks the bytes and AppendUtf8 converts them by the
 * column's decoding. ReplaceNonXml and AppendMarkup are separate later passes over text that is
 * already UTF-8.
 */
#include "ListCells.h"

#include <QString>
#include <algorithm>

std::string_view CellText(const TListRows& Rows, std::size_t Row, std::size_t Column) {
    return Column == 0 ? Rows.Caption(Row) : Rows.SubItem(Row, Column - 1);
}

void AppendUtf8(std::string& Out, std::string_view Text, TCellDecoding Decoding) {
    // ASCII bytes mean the same in both decodings, so such text is appended without conversion.
    const bool Ascii =
        std::all_of(Text.begin(), Text.end(), [](char C) { return (C & 0x80) == 0; });
    if (Ascii) {
        Out += Text;
        return;
    }
    if (Decoding == TCellDecoding::Latin1) {
        for (const char C : Text) {
            const auto Byte = static_cast<unsigned char>(C);
            if (Byte < 0x80) {
                Out += C;
            } else {
                // A Latin-1 byte from 0x80 up takes two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
                Out += static_cast<char>(0xC0 | (Byte >> 6));
                Out += static_cast<char>(0x80 | (Byte & 0x3F));
            }
        }
        return;
    }
    // Qt's decoder replaces malformed sequences; valid text passes unchanged.
    const QByteArray Valid =
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUtf8();
    Out.append(Valid.constData(), static_cast<std::size_t>(Valid.size()));
}

void ReplaceNonXml(std::string& Utf8) {
    static constexpr std::string_view Replacement = "\xef\xbf\xbd";
    for (std::size_t At = 0; At < Utf8.size(); ++At) {
        const auto Byte = static_cast<unsigned char>(Utf8[At]);
        if (Byte < 0x20 && Byte != '\t' && Byte != '\n' && Byte != '\r') {
            Utf8.replace(At, 1, Replacement);
            // One byte has become three, and the loop goes on after them.
            At += Replacement.size() - 1;
        } else if (Byte == 0xEF && Utf8.compare(At, 2, "\xef\xbf") == 0 && At + 2 < Utf8.size() &&
                   (Utf8[At + 2] == '\xbe' || Utf8[At + 2] == '\xbf')) {
            Utf8.replace(At, 3, Replacement);
            At += Replacement.size() - 1;
        }
    }
}

// Working byte by byte is enough for UTF-8, whose multi-byte characters hold no byte below 0x80.
void AppendMarkup(std::string& Out, std::string_view Text) {
    for (const char C : Text) {
        switch (C) {
        case '&':
            Out += "&amp;";
            break;
        case '<':
            Out += "&lt;";
            break;
        case '>':
            Out += "&gt;";
            break;
        case '"':
            Out += "&quot;";
            break;
        default:
            Out += C;
        }
    }
}

void AppendCellUtf8(std::string& Out, const TListRows& Rows,
                    const std::vector<TListColumn>& Columns, std::size_t Row, std::size_t Column) {
    AppendUtf8(Out, CellText(Rows, Row, Column), Columns[Column].Decoding);
}

std::string CaptionUtf8(const TListColumn& Column) {
    std::string Out;
    // A caption is read as UTF-8 even where the column's cells are Latin-1.
    AppendUtf8(Out, Column.Caption, TCellDecoding::Utf8);
    return Out;
}
