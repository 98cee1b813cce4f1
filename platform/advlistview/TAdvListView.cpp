#include "TAdvListView.h"

#include "ExportCsv.h"
#include "ExportDocx.h"
#include "ExportHtml.h"
#include "ExportXlsx.h"
#include "ListPrinter.h"
#include "TListDelegate.h"
#include "TListModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>

TAdvListView::TAdvListView(QWidget* Parent) : QTreeView(Parent), FModel(new TListModel(this)) {
    setModel(FModel);
    setItemDelegate(new TListDelegate(*this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

TAdvListView::~TAdvListView() = default;

void TAdvListView::AddColumn(std::string_view Caption, int Width, TColumnAlign Align,
                             TCellDecoding Decoding) {
    FModel->AddColumn({std::string(Caption), Width, Align, Decoding});
    header()->resizeSection(ColumnCount() - 1, Width);
}

int TAdvListView::ColumnCount() const {
    return static_cast<int>(FModel->Columns().size());
}

const std::vector<TListColumn>& TAdvListView::Columns() const {
    return FModel->Columns();
}

int TAdvListView::AddItem(std::string_view Caption) {
    FModel->Rows().AppendRow(Caption);
    PostPending();
    return Count() - 1;
}

void TAdvListView::AddSubItem(std::string_view Text) {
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
    const QModelIndexList Rows = selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TAdvListView::SelectNewestSoon() {
    FSelectNewest = true;
    PostPending();
}

void TAdvListView::SetSmallImages(QList<QPixmap> Images) {
    FModel->SetSmallImages(std::move(Images));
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

void TAdvListView::drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                           const QModelIndex& Index) const {
    FCanvas.FontColor = Option.palette.color(QPalette::Text);
    bool DefaultDraw = true;
    if (OnCustomDrawItem) {
        // The events take the list as the sender that they may change.
        OnCustomDrawItem(const_cast<TAdvListView*>(this), Index.row(), Option.state, DefaultDraw);
    }
    if (!DefaultDraw) {
        return;
    }
    FRowColor = FCanvas.FontColor;
    QTreeView::drawRow(Painter, Option, Index);
}

void TAdvListView::mouseDoubleClickEvent(QMouseEvent* Event) {
    QTreeView::mouseDoubleClickEvent(Event);
    if (OnDblClick) {
        OnDblClick(this);
    }
}

// Each announcement lays the view out and repaints it, which costs far more
// than a row: while rows keep coming, the view catches up at most once per
// AnnounceInterval, which the eye cannot tell from once per row; after a
// quiet spell the next pass of the event loop shows them at once.
void TAdvListView::PostPending() {
    if (FPendingPosted) {
        return;
    }
    FPendingPosted = true;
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
    const int Newest = FModel->rowCount() - 1;
    if (Newest < 0) {
        return;
    }
    const QModelIndex Index = FModel->index(Newest, 0);
    selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(Index);
    setFocus(Qt::OtherFocusReason);
}

bool TAdvListView::PrepareCell(int Item, int SubItem, QStyle::State State, QColor& Color) {
    FCanvas.FontColor = FRowColor;
    bool DefaultDraw = true;
    if (OnCustomDrawSubItem) {
        OnCustomDrawSubItem(this, Item, SubItem, State, DefaultDraw);
    }
    Color = FCanvas.FontColor;
    return DefaultDraw;
}
