#include "ListCells.h"

#include <QString>
#include <algorithm>

std::string_view CellText(const TListRows& Rows, std::size_t Row, std::size_t Column) {
    return Column == 0 ? Rows.Caption(Row) : Rows.SubItem(Row, Column - 1);
}

void AppendUtf8(std::string& Out, std::string_view Text, TCellDecoding Decoding) {
    const bool ascii =
        std::all_of(Text.begin(), Text.end(), [](char C) { return (C & 0x80) == 0; });
    if (ascii) {
        Out += Text;
        return;
    }
    if (Decoding == TCellDecoding::Latin1) {
        for (const char c : Text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                Out += c;
            } else {
                Out += static_cast<char>(0xC0 | (byte >> 6));
                Out += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return;
    }
    // Qt's decoder replaces malformed sequences; valid text passes unchanged.
    const QByteArray valid =
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUtf8();
    Out.append(valid.constData(), static_cast<std::size_t>(valid.size()));
}

void ReplaceNonXml(std::string& Utf8) {
    static constexpr std::string_view replacement = "\xef\xbf\xbd";
    for (std::size_t at = 0; at < Utf8.size(); ++at) {
        const auto byte = static_cast<unsigned char>(Utf8[at]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            Utf8.replace(at, 1, replacement);
            at += replacement.size() - 1;
        } else if (byte == 0xEF && Utf8.compare(at, 2, "\xef\xbf") == 0 && at + 2 < Utf8.size() &&
                   (Utf8[at + 2] == '\xbe' || Utf8[at + 2] == '\xbf')) {
            Utf8.replace(at, 3, replacement);
            at += replacement.size() - 1;
        }
    }
}

void AppendMarkup(std::string& Out, std::string_view Text) {
    for (const char c : Text) {
        switch (c) {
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
            Out += c;
        }
    }
}

void AppendCellUtf8(std::string& Out, const TListRows& Rows,
                    const std::vector<TListColumn>& Columns, std::size_t Row, std::size_t Column) {
    AppendUtf8(Out, CellText(Rows, Row, Column), Columns[Column].Decoding);
}

std::string CaptionUtf8(const TListColumn& Column) {
    std::string out;
    AppendUtf8(out, Column.Caption, TCellDecoding::Utf8);
    return out;
}
