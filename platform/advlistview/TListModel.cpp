/*
 * Presents the stored rows to Qt as a table whose height is FAnnounced, not the store's own count.
 * Rows are appended straight to the store through Rows(), and AnnounceRows later reveals them in
 * one insertion. Cell text is read from the store on request and decoded as its column says, so no
 * QString is kept here.
 */
#include "TListModel.h"

#include "ListCells.h"

Qt::Alignment ToQt(TColumnAlign Align) {
    switch (Align) {
    case TColumnAlign::Right:
        return Qt::AlignRight;
    case TColumnAlign::Center:
        return Qt::AlignHCenter;
    case TColumnAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QString DecodeCell(std::string_view Text, TCellDecoding Decoding) {
    // The length goes along explicitly because a string_view need not end in a zero byte.
    const auto size = static_cast<qsizetype>(Text.size());
    if (Decoding == TCellDecoding::Latin1) {
        return QString::fromLatin1(Text.data(), size);
    }
    return QString::fromUtf8(Text.data(), size);
}

TListModel::TListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TListModel::AddColumn(TListColumn Column) {
    const int at = static_cast<int>(FColumns.size());
    beginInsertColumns({}, at, at);
    FColumns.push_back(std::move(Column));
    endInsertColumns();
}

void TListModel::SetSmallImages(QList<QPixmap> Images) {
    FImages = std::move(Images);
    // Icons appear in column 0 only, so only that column is reported as changed. With nothing
    // announced there is no valid index to report.
    if (FAnnounced > 0) {
        emit dataChanged(index(0, 0), index(FAnnounced - 1, 0), {Qt::DecorationRole});
    }
}

void TListModel::AnnounceRows() {
    const int stored = static_cast<int>(FRows.Count());
    if (stored <= FAnnounced) {
        return;
    }
    // Qt takes the first and last new row, both inclusive: with 3 announced and 5 stored, rows 3
    // to 4 are inserted. FAnnounced must change between the begin and end calls, since rowCount
    // reads it.
    beginInsertRows({}, FAnnounced, stored - 1);
    FAnnounced = stored;
    endInsertRows();
}

void TListModel::Clear() {
    beginResetModel();
    FRows.Clear();
    FAnnounced = 0;
    endResetModel();
}

int TListModel::rowCount(const QModelIndex& Parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return Parent.isValid() ? 0 : FAnnounced;
}

int TListModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TListModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= FAnnounced) {
        return {};
    }
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(Index.row(), Index.column());
    case Qt::DecorationRole:
        if (Index.column() == 0) {
            const int image = FRows.ImageIndex(static_cast<std::size_t>(Index.row()));
            // AppendRow stores image 0, so a row shows the first image until SetImageIndex says
            // otherwise; an index outside the list, such as -1, shows none.
            if (image >= 0 && image < FImages.size()) {
                return FImages[image];
            }
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQt(FColumns[static_cast<std::size_t>(Index.column())].Align) |
                                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 ||
        Section >= static_cast<int>(FColumns.size())) {
        return {};
    }
    const TListColumn& column = FColumns[static_cast<std::size_t>(Section)];
    if (Role == Qt::DisplayRole) {
        return QString::fromUtf8(column.Caption.data(),
                                 static_cast<qsizetype>(column.Caption.size()));
    }
    if (Role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(ToQt(column.Align) | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags TListModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString TListModel::CellText(int Row, int Column) const {
    const auto r = static_cast<std::size_t>(Row);
    const auto c = static_cast<std::size_t>(Column);
    // The leading :: selects the free function; without it the name would find this method.
    return DecodeCell(::CellText(FRows, r, c), FColumns[c].Decoding);
}
