#include "PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<TPrintBand> SplitBands(const std::vector<int>& Widths, int PageWidth) {
    std::vector<TPrintBand> bands;
    int used = 0;
    for (std::size_t column = 0; column < Widths.size(); ++column) {
        if (bands.empty() || used + Widths[column] > PageWidth) {
            bands.push_back({column, 0});
            used = 0;
        }
        ++bands.back().ColumnCount;
        used += Widths[column];
    }
    return bands;
}

} // namespace

TPrintLayout LayoutPrint(const std::vector<int>& ColumnWidths, std::size_t RowCount, int RowHeight,
                         int PageWidth, int PageHeight) {
    TPrintLayout layout;
    layout.RowHeight = std::max(RowHeight, 1);
    layout.Bands = SplitBands(ColumnWidths, PageWidth);
    layout.ColumnLeft.resize(ColumnWidths.size());
    for (const TPrintBand& band : layout.Bands) {
        int left = 0;
        for (std::size_t i = 0; i < band.ColumnCount; ++i) {
            layout.ColumnLeft[band.FirstColumn + i] = left;
            left += ColumnWidths[band.FirstColumn + i];
        }
    }
    const auto rowsFitting = [&](int Height) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::max(Height, 0)) /
                                            static_cast<std::size_t>(layout.RowHeight));
    };
    const std::size_t firstPageRows = rowsFitting(PageHeight - layout.RowHeight);
    const std::size_t laterPageRows = rowsFitting(PageHeight);
    for (std::size_t band = 0; band < layout.Bands.size(); ++band) {
        std::size_t row = std::min(firstPageRows, RowCount);
        layout.Pages.push_back({band, true, 0, row});
        while (row < RowCount) {
            const std::size_t count = std::min(laterPageRows, RowCount - row);
            layout.Pages.push_back({band, false, row, count});
            row += count;
        }
    }
    return layout;
}

TPageSize PixelsToPage(int Width, int Height, int DpiX, int DpiY) {
    return {static_cast<int>(std::lround(Width * 254.0 / DpiX)),
            static_cast<int>(std::lround(Height * 254.0 / DpiY))};
}
