// The table model over a list's rows. Rows that are stored but not yet
// announced stay invisible to the view until AnnounceRows, so that a burst of
// appends costs the view one insertion.
#pragma once

#include "TListColumn.h"
#include "TListRows.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <vector>

class TListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TListModel(QObject* Parent = nullptr);

    TListRows& Rows() { return FRows; }
    const TListRows& Rows() const { return FRows; }
    const std::vector<TListColumn>& Columns() const { return FColumns; }

    void AddColumn(TListColumn Column);
    void SetSmallImages(QList<QPixmap> Images);
    // Tells the view of every row appended since the last call.
    void AnnounceRows();
    void Clear();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    QString CellText(int Row, int Column) const;

    TListRows FRows;
    std::vector<TListColumn> FColumns;
    QList<QPixmap> FImages;
    int FAnnounced = 0;
};

// A stored text as the user reads it.
QString DecodeCell(std::string_view Text, TCellDecoding Decoding);

// A column's alignment across its width, as Qt gives it.
Qt::Alignment ToQt(TColumnAlign Align);
