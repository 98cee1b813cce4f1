/*
 * Prints a list, or paints its first page as a preview, with one TListPrinter class for both. The
 * constructor measures the columns on the target device, Layout turns the widths into bands and
 * pages, and PaintPage draws one of those pages. Lengths are kept in tenths of a millimetre and
 * become device pixels just when painting, so the layout follows paper size rather than
 * resolution. A layout has to go back to the object that made it, since PaintPage combines its
 * column positions with that object's own widths.
 */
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

namespace {} // namespace

// Rows and Columns are held by reference and must outlive this object unchanged. Every cell is
// measured here, so the cost grows with rows times columns. The lower bound of 1 for FDpi keeps
// ToUnits from dividing by zero.
TListPrinter::TListPrinter(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                           const QPaintDevice& Device)
    : FRows(Rows), FColumns(Columns), FFont(FormFont(), &Device),
      FDpi(std::max(Device.logicalDpiY(), 1)) {
    const QFontMetricsF Metrics(FFont, &Device);
    FRowHeight = ToUnits(Metrics.height());
    // TextWidth reads this table, so it has to be filled before the columns are measured.
    for (std::size_t Byte = 0; Byte < FAdvance.size(); ++Byte)
        FAdvance[Byte] = Metrics.horizontalAdvance(QChar(static_cast<char16_t>(Byte)));
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        const TCellDecoding Decoding = Columns[Column].Decoding;
        double Widest = TextWidth(Metrics, Columns[Column].Caption, TCellDecoding::Utf8);
        for (std::size_t Row = 0; Row < Rows.Count(); ++Row)
            Widest = std::max(Widest, TextWidth(Metrics, CellText(Rows, Row, Column), Decoding));
        FWidths.push_back(ToUnits(Widest) + ColumnGap);
    }
}

// Single-byte text is the sum of its characters' advances, which kerning can
// only narrow; other text is measured whole.
double TListPrinter::TextWidth(const QFontMetricsF& Metrics, std::string_view Text,
                               TCellDecoding Decoding) const {
    double Sum = 0;
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        // In a UTF-8 column such a byte is part of a longer character, so the sum so far is
        // dropped and the whole text is measured.
        if (Byte >= 0x80 && Decoding != TCellDecoding::Latin1)
            return Metrics.horizontalAdvance(DecodeCell(Text, Decoding));
        Sum += FAdvance[Byte];
    }
    return Sum;
}

TPrintLayout TListPrinter::Layout(int PageWidth, int PageHeight) const {
    return LayoutPrint(FWidths, FRows.Count(), FRowHeight, PageWidth, PageHeight);
}

void TListPrinter::PaintPage(QPainter& Painter, const TPrintLayout& Layout,
                             const TPrintPage& Page) const {
    Painter.save();
    Painter.setFont(FFont);
    Painter.setPen(Qt::black);
    const TPrintBand& Band = Layout.Bands[Page.Band];
    const auto PaintRow = [&](int Top, auto&& TextOf) {
        for (std::size_t I = 0; I < Band.ColumnCount; ++I) {
            const std::size_t Column = Band.FirstColumn + I;
            // The cell leaves out ColumnGap, which stays blank to its right, so right-aligned text
            // keeps clear of the next column.
            const QRectF Cell(ToPixels(Layout.ColumnLeft[Column]), ToPixels(Top),
                              ToPixels(FWidths[Column] - ColumnGap), ToPixels(Layout.RowHeight));
            Painter.drawText(Cell,
                             static_cast<int>(ToQt(FColumns[Column].Align) | Qt::AlignVCenter |
                                              Qt::TextSingleLine),
                             DecodeCell(TextOf(Column), FColumns[Column].Decoding));
        }
    };
    int Top = 0;
    if (Page.Caption) {
        PaintRow(Top,
                 [&](std::size_t Column) -> std::string_view { return FColumns[Column].Caption; });
        Top += Layout.RowHeight;
    }
    for (std::size_t Row = Page.FirstRow; Row < Page.FirstRow + Page.RowCount; ++Row) {
        PaintRow(Top, [&](std::size_t Column) { return CellText(FRows, Row, Column); });
        Top += Layout.RowHeight;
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
    const QPrinterInfo Default = QPrinterInfo::defaultPrinter();
    if (Default.isNull()) {
        throw Exception("There is no default printer currently selected");
    }
    QPrinter Printer(Default, QPrinter::HighResolution);
    Printer.setPageOrientation(QPageLayout::Portrait);
    Printer.setDocName(QString());
    const auto Failed = [&] {
        throw Exception("Cannot print on " + Default.printerName().toStdString());
    };
    QPainter Painter;
    if (!Painter.begin(&Printer)) {
        Failed();
    }
    // The printable area without the margins; a width of 190.5 mm becomes 1905 units.
    const QRectF Area = Printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const TListPrinter Printout(Rows, Columns, Printer);
    const TPrintLayout Layout =
        Printout.Layout(static_cast<int>(Area.width() * 10), static_cast<int>(Area.height() * 10));
    for (std::size_t Page = 0; Page < Layout.Pages.size(); ++Page) {
        // Beginning to paint has opened the first page, so a new one is asked for just before the
        // later ones.
        if (Page > 0 && !Printer.newPage()) {
            Failed();
        }
        Printout.PaintPage(Painter, Layout, Layout.Pages[Page]);
    }
    if (!Painter.end()) {
        Failed();
    }
}

void PaintListPreview(const TListRows& Rows, const std::vector<TListColumn>& Columns,
                      QPainter& Canvas, const QRect& Rect) {
    const QPaintDevice& Device = *Canvas.device();
    const TPageSize Page =
        PixelsToPage(Rect.width(), Rect.height(), Device.logicalDpiX(), Device.logicalDpiY());
    const TListPrinter Printout(Rows, Columns, Device);
    const TPrintLayout Layout = Printout.Layout(Page.Width, Page.Height);
    // Just a list without columns has no pages; one without rows still has its caption page.
    if (Layout.Pages.empty()) {
        return;
    }
    Canvas.save();
    Canvas.translate(Rect.topLeft());
    Printout.PaintPage(Canvas, Layout, Layout.Pages.front());
    Canvas.restore();
}
