/*
 * Presents a TListRows store to Qt's views while keeping FAnnounced, the row count the view knows,
 * apart from the count stored. Rows enter the store directly through Rows(); AnnounceRows then
 * raises FAnnounced, and rowCount and data answer by that number alone. Cell texts stay raw bytes
 * in the store and are decoded by their column's setting each time a view asks for them.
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

// Passing the length lets a text hold zero bytes. Latin-1 maps each byte to one character;
// malformed UTF-8 yields replacement characters, not an error.
QString DecodeCell(std::string_view Text, TCellDecoding Decoding) {
    const auto Size = static_cast<qsizetype>(Text.size());
    if (Decoding == TCellDecoding::Latin1) {
        return QString::fromLatin1(Text.data(), Size);
    }
    return QString::fromUtf8(Text.data(), Size);
}

TListModel::TListModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TListModel::AddColumn(TListColumn Column) {
    const int At = static_cast<int>(FColumns.size());
    // Qt wants the index the new column will have, hence the size before push_back.
    beginInsertColumns({}, At, At);
    FColumns.push_back(std::move(Column));
    endInsertColumns();
}

void TListModel::SetSmallImages(QList<QPixmap> Images) {
    FImages = std::move(Images);
    // With no announced row the last index would have row -1, which is invalid.
    if (FAnnounced > 0) {
        emit dataChanged(index(0, 0), index(FAnnounced - 1, 0), {Qt::DecorationRole});
    }
}

void TListModel::AnnounceRows() {
    const int Stored = static_cast<int>(FRows.Count());
    if (Stored <= FAnnounced) {
        return;
    }
    // Both ends are inclusive: with 5 rows announced and 8 stored, rows 5 to 7 are inserted.
    // FAnnounced must change between the begin and end calls, or the view sees a count that
    // contradicts the signals.
    beginInsertRows({}, FAnnounced, Stored - 1);
    FAnnounced = Stored;
    endInsertRows();
}

void TListModel::Clear() {
    beginResetModel();
    FRows.Clear();
    FAnnounced = 0;
    endResetModel();
}

int TListModel::rowCount(const QModelIndex& Parent) const {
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
            const int Image = FRows.ImageIndex(static_cast<std::size_t>(Index.row()));
            // AppendRow sets image 0, so a row without an icon needs an index outside the list,
            // such as -1.
            if (Image >= 0 && Image < FImages.size()) {
                return FImages[Image];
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
    const TListColumn& Column = FColumns[static_cast<std::size_t>(Section)];
    if (Role == Qt::DisplayRole) {
        return QString::fromUtf8(Column.Caption.data(),
                                 static_cast<qsizetype>(Column.Caption.size()));
    }
    if (Role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(ToQt(Column.Align) | Qt::AlignVCenter);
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
    const auto R = static_cast<std::size_t>(Row);
    const auto C = static_cast<std::size_t>(Column);
    // The leading :: reaches the free function; a plain CellText would find this member.
    return DecodeCell(::CellText(FRows, R, C), FColumns[C].Decoding);
}
