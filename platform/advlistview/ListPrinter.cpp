#include "ListPrinter.h"

#include "Errors.h"
#include "FormFont.h"
#include "ListCells.h"
#include "TListModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

TListPrinter::TListPrinter(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                           const QPaintDevice& Device)
    : FRows(Rows), FColumns(Columns), FFont(FormFont(), &Device),
      FDpi(std::max(Device.logicalDpiY(), 1)) {
    const QFontMetricsF metrics(FFont, &Device);
    FRowHeight = ToUnits(metrics.height());
    for (std::size_t byte = 0; byte < FAdvance.size(); ++byte) {
        FAdvance[byte] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(byte)));
    }
    for (std::size_t column = 0; column < Columns.size(); ++column) {
        const TCellDecoding decoding = Columns[column].Decoding;
        double widest = TextWidth(metrics, Columns[column].Caption, TCellDecoding::Utf8);
        for (std::size_t row = 0; row < Rows.Count(); ++row) {
            widest = std::max(widest, TextWidth(metrics, CellText(Rows, row, column), decoding));
        }
        FWidths.push_back(ToUnits(widest) + ColumnGap);
    }
}

// Single-byte text is the sum of its characters' advances, which kerning can
// only narrow; other text is measured whole.
double TListPrinter::TextWidth(const QFontMetricsF& Metrics, std::string_view Text,
                               TCellDecoding Decoding) const {
    double sum = 0;
    for (const char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && Decoding != TCellDecoding::Latin1) {
            return Metrics.horizontalAdvance(DecodeCell(Text, Decoding));
        }
        sum += FAdvance[byte];
    }
    return sum;
}

TPrintLayout TListPrinter::Layout(int PageWidth, int PageHeight) const {
    return LayoutPrint(FWidths, FRows.Count(), FRowHeight, PageWidth, PageHeight);
}

void TListPrinter::PaintPage(QPainter& Painter, const TPrintLayout& Layout,
                             const TPrintPage& Page) const {
    Painter.save();
    Painter.setFont(FFont);
    Painter.setPen(Qt::black);
    const TPrintBand& band = Layout.Bands[Page.Band];
    const auto paintRow = [&](int Top, auto&& TextOf) {
        for (std::size_t i = 0; i < band.ColumnCount; ++i) {
            const std::size_t column = band.FirstColumn + i;
            const QRectF cell(ToPixels(Layout.ColumnLeft[column]), ToPixels(Top),
                              ToPixels(FWidths[column] - ColumnGap), ToPixels(Layout.RowHeight));
            Painter.drawText(cell,
                             static_cast<int>(ToQt(FColumns[column].Align) | Qt::AlignVCenter |
                                              Qt::TextSingleLine),
                             DecodeCell(TextOf(column), FColumns[column].Decoding));
        }
    };
    int top = 0;
    if (Page.Caption) {
        paintRow(top,
                 [&](std::size_t Column) -> std::string_view { return FColumns[Column].Caption; });
        top += Layout.RowHeight;
    }
    for (std::size_t row = Page.FirstRow; row < Page.FirstRow + Page.RowCount; ++row) {
        paintRow(top, [&](std::size_t Column) { return CellText(FRows, row, Column); });
        top += Layout.RowHeight;
    }
    Painter.restore();
}

int TListPrinter::ToUnits(double Pixels) const {
    // Rounds up so that a text still fits after the trip back to pixels: 100 pixels at 96 dpi give
    // 265 units, which are about 100.2 pixels.
    return static_cast<int>(std::ceil(Pixels * 254.0 / FDpi));
}

double TListPrinter::ToPixels(int Units) const {
    return Units * FDpi / 254.0;
}

void PrintOnDefaultPrinter(const TListRows& Rows, const std::vector<TListColumn>& Columns) {
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        throw Exception("There is no default printer currently selected");
    }
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QString());
    const auto failed = [&] {
        throw Exception("Cannot print on " + defaultPrinter.printerName().toStdString());
    };
    QPainter painter;
    if (!painter.begin(&printer)) {
        failed();
    }
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const TListPrinter printout(Rows, Columns, printer);
    const TPrintLayout layout =
        printout.Layout(static_cast<int>(area.width() * 10), static_cast<int>(area.height() * 10));
    for (std::size_t page = 0; page < layout.Pages.size(); ++page) {
        if (page > 0 && !printer.newPage()) {
            failed();
        }
        printout.PaintPage(painter, layout, layout.Pages[page]);
    }
    if (!painter.end()) {
        failed();
    }
}

void PaintListPreview(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                      QPainter& Canvas, const QRect& Rect) {
    const QPaintDevice& device = *Canvas.device();
    const TPageSize page =
        PixelsToPage(Rect.width(), Rect.height(), device.logicalDpiX(), device.logicalDpiY());
    const TListPrinter printout(Rows, Columns, device);
    const TPrintLayout layout = printout.Layout(page.Width, page.Height);
    if (layout.Pages.empty()) {
        return;
    }
    Canvas.save();
    Canvas.translate(Rect.topLeft());
    printout.PaintPage(Canvas, layout, layout.Pages.front());
    Canvas.restore();
}
