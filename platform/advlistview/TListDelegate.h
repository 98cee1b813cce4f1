// Paints one cell of the list: the row's colour from the custom-draw events,
// then the cell as Qt's style draws it. The table draws the grid lines.
#pragma once

#include <QStyledItemDelegate>

class TAdvListView;

class TListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TListDelegate(TAdvListView& View);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;

private:
    TAdvListView& FView;
};
