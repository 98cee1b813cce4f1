// The printout of a list: its columns measured on a paint device, laid out in
// bands and pages, and painted page by page, on the printer or the preview.
#pragma once

#include "PrintLayout.h"
#include "TListColumn.h"
#include "TListRows.h"

#include <QFont>
#include <array>
#include <string_view>
#include <vector>

class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QRect;

class TListPrinter {
public:
    // Room added to each column's widest text, in tenths of a millimetre.
    static constexpr int ColumnGap = 20;

    TListPrinter(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                 const QPaintDevice& Device);

    TPrintLayout Layout(int PageWidth, int PageHeight) const;
    // Paints one page with its top left corner at the painter's origin.
    void PaintPage(QPainter& Painter, const TPrintLayout& Layout, const TPrintPage& Page) const;

private:
    // A text's width in pixels on the device.
    double TextWidth(const QFontMetricsF& Metrics, std::string_view Text,
                     TCellDecoding Decoding) const;
    int ToUnits(double Pixels) const;
    double ToPixels(int Units) const;

    const TListRows& FRows;
    const std::vector<TListColumn>& FColumns;
    QFont FFont;
    int FDpi;
    std::vector<int> FWidths;
    int FRowHeight;
    // The advance of each single-byte character, so that a long list is
    // measured by sums rather than by shaping every text.
    std::array<double, 256> FAdvance{};
};

// Prints every page on the default printer; raises "There is no default
// printer currently selected" when there is none.
void PrintOnDefaultPrinter(const TListRows& Rows, const std::vector<TListColumn>& Columns);

// Paints the first page of the first band, laid out for a page the size of
// Rect at the painter's device's logical pixels per inch.
void PaintListPreview(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                      QPainter& Canvas, const QRect& Rect);
