// The packet list control: a report view (one row per item, one column per
// field) over compactly stored rows, with custom-draw events for the text
// colour of rows and cells.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPixmap>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TListModel;

// What a custom-draw event may change before a row or cell is painted.
struct TListCanvas {
    QColor FontColor;
};

class TAdvListView;

// Item is the row's index. DefaultDraw is true on entry; an event that clears
// it paints the row (or cell) itself, so the list draws nothing there.
using TLVCustomDrawItemEvent =
    std::function<void(TAdvListView* Sender, int Item, QStyle::State State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = std::function<void(TAdvListView* Sender, int Item, int SubItem,
                                                     QStyle::State State, bool& DefaultDraw)>;
using TNotifyEvent = std::function<void(TAdvListView* Sender)>;

class TAdvListView : public QTableView {
    Q_OBJECT
public:
    explicit TAdvListView(QWidget* Parent = nullptr);
    ~TAdvListView() override;

    void AddColumn(std::string_view Caption, int Width, TColumnAlign Align = TColumnAlign::Left,
                   TCellDecoding Decoding = TCellDecoding::Utf8);
    int ColumnCount() const;
    const std::vector<TListColumn>& Columns() const;

    // Appends a row (image 0) and returns its index. The view learns of new
    // rows at the next pass of the event loop, and while rows keep coming at
    // most once per AnnounceInterval.
    int AddItem(std::string_view Caption = {});
    // The same with the row's cell texts after the caption, in column order.
    int AddItem(std::string_view Caption, std::span<const std::string_view> SubItems);
    // Appends the next cell text to the newest row.
    void AddSubItem(std::string_view Text);
    void SetImageIndex(int Item, int Image);
    int Count() const;
    void Clear();
    const TListRows& Rows() const;

    // The selected row, or -1.
    int Selected() const;
    // Selects the newest row, scrolls it into view and gives the list the
    // focus, once when the view next learns of new rows, however often it is
    // asked for before then.
    void SelectNewestSoon();

    // Images of 16 x 16 shown beside the caption in column 0, by a row's image index.
    void SetSmallImages(QList<QPixmap> Images);

    // Exports of the whole list under the name as given; each raises an error
    // on failure and then leaves the file as it was (see the Export* functions).
    void ExportHTML(const std::string& FileName) const;
    void ExportCSV(const std::string& FileName) const;
    void ExportWordDocument(const std::string& FileName) const;
    void ExportExcelWorkbook(const std::string& FileName) const;

    // Prints the list on the default printer: columns in bands of the page's
    // width, rows in pages, each band from a new page with the caption row.
    void PrintList() const;
    // Paints the first page of that printout, laid out for a page the size of
    // Rect, onto Canvas from Rect's top left corner.
    void PaintPreview(QPainter& Canvas, const QRect& Rect) const;

    // The drawing state, valid inside the custom-draw events.
    TListCanvas& Canvas() { return FCanvas; }

    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    friend class TListDelegate;

    void PostPending();
    void ApplyPending();
    void SetRowHeight();
    // Runs the item event when a paint reaches a new row, then the sub-item
    // event for the cell; false when either event paints the cell itself.
    bool PrepareCell(int Item, int SubItem, QStyle::State State, QColor& Color);

    TListModel* FModel;
    TListCanvas FCanvas;
    // The row whose item event ran last in this paint, its colour, and
    // whether the list draws that row.
    int FPreparedRow = -1;
    QColor FRowColor;
    bool FRowDefaultDraw = true;
    static constexpr qint64 AnnounceInterval = 40; // ms
    bool FPendingPosted = false;
    QElapsedTimer FLastApplied;
    bool FSelectNewest = false;
    bool FHasImages = false;
};
