// Where a printout puts the list: columns taken from the left in bands of as
// many whole columns as fit the page's width, each band from a new page with
// the caption row, its rows continuing on further pages without it. Plain
// numbers in tenths of a millimetre, so that the printout and the preview
// share one layout.
#pragma once

#include <cstddef>
#include <vector>

struct TPrintPage {
    std::size_t Band = 0;
    bool Caption = false; // the caption row stands at the page's top
    std::size_t FirstRow = 0;
    std::size_t RowCount = 0;
};

struct TPrintBand {
    std::size_t FirstColumn = 0;
    std::size_t ColumnCount = 0;
};

struct TPrintLayout {
    std::vector<int> ColumnLeft; // each column's left edge within its band
    std::vector<TPrintBand> Bands;
    std::vector<TPrintPage> Pages;
    int RowHeight = 0;
};

// ColumnWidths are the columns' full widths, gap included. A column wider
// than the page stands in a band of its own; a page holds at least one row.
TPrintLayout LayoutPrint(const std::vector<int>& ColumnWidths, std::size_t RowCount, int RowHeight,
                         int PageWidth, int PageHeight);

struct TPageSize {
    int Width;
    int Height;
};

// A rectangle of pixels at the given pixels per inch, in tenths of a millimetre.
TPageSize PixelsToPage(int Width, int Height, int DpiX, int DpiY);
