/*
 * Computes page positions with plain arithmetic, without a paint device. LayoutPrint splits the
 * columns into bands, places each column within its band, then gives every band its own run of
 * pages over all the rows. With 120 rows of height 50 on a page 2700 high, the caption leaves room
 * for 53 rows on a band's first page; pages of 54 and 13 rows follow.
 */
#include "PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<TPrintBand> SplitBands(const std::vector<int>& Widths, int PageWidth) {
    std::vector<TPrintBand> Bands;
    int Used = 0;
    for (std::size_t Column = 0; Column < Widths.size(); ++Column) {
        // An empty band list opens the first band whatever the width, so no band is left without a
        // column. Widths 600, 700 and 900 on a page of 1900 give one band of 600 and 700 and a
        // second of 900.
        if (Bands.empty() || Used + Widths[Column] > PageWidth) {
            Bands.push_back({Column, 0});
            Used = 0;
        }
        ++Bands.back().ColumnCount;
        Used += Widths[Column];
    }
    return Bands;
}

} // namespace

TPrintLayout LayoutPrint(const std::vector<int>& ColumnWidths, std::size_t RowCount, int RowHeight,
                         int PageWidth, int PageHeight) {
    TPrintLayout Layout;
    Layout.RowHeight = std::max(RowHeight, 1);
    Layout.Bands = SplitBands(ColumnWidths, PageWidth);
    Layout.ColumnLeft.resize(ColumnWidths.size());
    for (const TPrintBand& Band : Layout.Bands) {
        int Left = 0;
        for (std::size_t I = 0; I < Band.ColumnCount; ++I) {
            Layout.ColumnLeft[Band.FirstColumn + I] = Left;
            Left += ColumnWidths[Band.FirstColumn + I];
        }
    }
    // The minimum of one row keeps the page loop below advancing even when the page is lower than
    // a row.
    const auto RowsFitting = [&](int Height) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::max(Height, 0)) /
                                            static_cast<std::size_t>(Layout.RowHeight));
    };
    const std::size_t FirstPageRows = RowsFitting(PageHeight - Layout.RowHeight);
    const std::size_t LaterPageRows = RowsFitting(PageHeight);
    for (std::size_t Band = 0; Band < Layout.Bands.size(); ++Band) {
        std::size_t Row = std::min(FirstPageRows, RowCount);
        Layout.Pages.push_back({Band, true, 0, Row});
        while (Row < RowCount) {
            const std::size_t Count = std::min(LaterPageRows, RowCount - Row);
            Layout.Pages.push_back({Band, false, Row, Count});
            Row += Count;
        }
    }
    return Layout;
}

TPageSize PixelsToPage(int Width, int Height, int DpiX, int DpiY) {
    return {static_cast<int>(std::lround(Width * 254.0 / DpiX)),
            static_cast<int>(std::lround(Height * 254.0 / DpiY))};
}
