// A column of a list: what the view, the exports and the printout share.
#pragma once

#include <string>

enum class TColumnAlign { Left, Right, Center };

// How a column's stored bytes read as characters: typed text is UTF-8; bytes
// of frame data are one byte one character (Latin-1).
enum class TCellDecoding { Utf8, Latin1 };

struct TListColumn {
    std::string Caption;
    int Width = 50;
    TColumnAlign Align = TColumnAlign::Left;
    TCellDecoding Decoding = TCellDecoding::Utf8;
};
