#include "TAdvListView.h"

#include "ExportCsv.h"
#include "ExportDocx.h"
#include "ExportHtml.h"
#include "ExportXlsx.h"
#include "ListPrinter.h"
#include "TListDelegate.h"
#include "TListModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

// A table view rather than a tree view: rows of one fixed height cost the
// view nothing per row to lay out, so appending stays cheap at a million rows.
TAdvListView::TAdvListView(QWidget* Parent) : QTableView(Parent), FModel(new TListModel(this)) {
    setModel(FModel);
    setItemDelegate(new TListDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    setIconSize(QSize(16, 16));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetRowHeight();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TAdvListView::~TAdvListView() = default;

void TAdvListView::AddColumn(std::string_view Caption, int Width, TColumnAlign Align,
                             TCellDecoding Decoding) {
    FModel->AddColumn({std::string(Caption), Width, Align, Decoding});
    horizontalHeader()->resizeSection(ColumnCount() - 1, Width);
}

int TAdvListView::ColumnCount() const {
    return static_cast<int>(FModel->Columns().size());
}

const std::vector<TListColumn>& TAdvListView::Columns() const {
    return FModel->Columns();
}

int TAdvListView::AddItem(std::string_view Caption) {
    return AddItem(Caption, {});
}

int TAdvListView::AddItem(std::string_view Caption, std::span<const std::string_view> SubItems) {
    // Stored at once but not yet announced, so Count() includes rows that the view does not show
    // yet.
    FModel->Rows().AppendRow(Caption, SubItems);
    PostPending();
    return Count() - 1;
}

void TAdvListView::AddSubItem(std::string_view Text) {
    // Nothing is posted here: the announcement that AddItem posted runs from the event loop, so
    // texts added in the same pass are there when the row is first shown.
    FModel->Rows().AppendSubItem(Text);
}

void TAdvListView::SetImageIndex(int Item, int Image) {
    FModel->Rows().SetImageIndex(static_cast<std::size_t>(Item), Image);
}

int TAdvListView::Count() const {
    return static_cast<int>(FModel->Rows().Count());
}

void TAdvListView::Clear() {
    FModel->Clear();
}

const TListRows& TAdvListView::Rows() const {
    return FModel->Rows();
}

int TAdvListView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TAdvListView::SelectNewestSoon() {
    FSelectNewest = true;
    PostPending();
}

void TAdvListView::SetSmallImages(QList<QPixmap> Images) {
    // Read before the list is moved away, and needed by SetRowHeight below.
    FHasImages = !Images.isEmpty();
    FModel->SetSmallImages(std::move(Images));
    SetRowHeight();
}

void TAdvListView::ExportHTML(const std::string& FileName) const {
    ExportHtml(Rows(), Columns(), FileName);
}

void TAdvListView::ExportCSV(const std::string& FileName) const {
    ExportCsv(Rows(), Columns(), FileName);
}

void TAdvListView::ExportWordDocument(const std::string& FileName) const {
    ExportDocx(Rows(), Columns(), FileName);
}

void TAdvListView::ExportExcelWorkbook(const std::string& FileName) const {
    ExportXlsx(Rows(), Columns(), FileName);
}

void TAdvListView::PrintList() const {
    PrintOnDefaultPrinter(Rows(), Columns());
}

void TAdvListView::PaintPreview(QPainter& Canvas, const QRect& Rect) const {
    PaintListPreview(Rows(), Columns(), Canvas, Rect);
}

// One height for every row, that of a line of text, or of a small image when
// the list has images.
void TAdvListView::SetRowHeight() {
    QStyleOptionViewItem option;
    option.initFrom(this);
    // initFrom leaves the item's own font at the application's; the style
    // measures the text in that one.
    option.font = font();
    option.features = QStyleOptionViewItem::HasDisplay;
    if (FHasImages) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = iconSize();
    }
    option.text = QStringLiteral("Mg");
    const int height =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void TAdvListView::paintEvent(QPaintEvent* Event) {
    // Makes the item event run afresh in each paint; otherwise a repaint that begins with the row
    // prepared last would reuse its old colour.
    FPreparedRow = -1;
    QTableView::paintEvent(Event);
}

void TAdvListView::changeEvent(QEvent* Event) {
    QTableView::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        SetRowHeight();
    }
}

void TAdvListView::mouseDoubleClickEvent(QMouseEvent* Event) {
    QTableView::mouseDoubleClickEvent(Event);
    if (OnDblClick) {
        OnDblClick(this);
    }
}

// Each announcement lays the view out and repaints it, which costs far more
// than a row: while rows keep coming, the view catches up at most once per
// AnnounceInterval, which the eye cannot tell from once per row; after a
// quiet spell the next pass of the event loop shows them at once.
void TAdvListView::PostPending() {
    // One posted call serves every row added before it runs.
    if (FPendingPosted) {
        return;
    }
    FPendingPosted = true;
    // Before the first announcement the interval counts as over. If the last one was 15 ms ago,
    // the timer is set to the remaining 25 ms.
    const qint64 sinceLast = FLastApplied.isValid() ? FLastApplied.elapsed() : AnnounceInterval;
    if (sinceLast >= AnnounceInterval) {
        QMetaObject::invokeMethod(this, &TAdvListView::ApplyPending, Qt::QueuedConnection);
    } else {
        QTimer::singleShot(static_cast<int>(AnnounceInterval - sinceLast), this,
                           &TAdvListView::ApplyPending);
    }
}

void TAdvListView::ApplyPending() {
    FPendingPosted = false;
    FLastApplied.start();
    FModel->AnnounceRows();
    if (!FSelectNewest) {
        return;
    }
    FSelectNewest = false;
    const int newest = FModel->rowCount() - 1;
    if (newest < 0) {
        return;
    }
    const QModelIndex index = FModel->index(newest, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    setFocus(Qt::OtherFocusReason);
}

bool TAdvListView::PrepareCell(int Item, int SubItem, QStyle::State State, QColor& Color) {
    if (Item != FPreparedRow) {
        FPreparedRow = Item;
        FCanvas.FontColor = palette().color(QPalette::Text);
        FRowDefaultDraw = true;
        if (OnCustomDrawItem) {
            OnCustomDrawItem(this, Item, State, FRowDefaultDraw);
        }
        FRowColor = FCanvas.FontColor;
    }
    if (!FRowDefaultDraw) {
        return false;
    }
    FCanvas.FontColor = FRowColor;
    bool defaultDraw = true;
    if (OnCustomDrawSubItem) {
        OnCustomDrawSubItem(this, Item, SubItem, State, defaultDraw);
    }
    Color = FCanvas.FontColor;
    return defaultDraw;
}
