/*
 * Draws a cell only when the view's PrepareCell returns true, using the colour it leaves in the
 * style option's palette and handing the drawing itself to the widget's style.
 */
#include "TListDelegate.h"

#include "TAdvListView.h"

#include <QApplication>

TListDelegate::TListDelegate(TAdvListView& View) : QStyledItemDelegate(&View), FView(View) {}

void TListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const {
    QStyleOptionViewItem cell = Option;
    initStyleOption(&cell, Index);
    QColor color;
    if (FView.PrepareCell(Index.row(), Index.column(), cell.state, color)) {
        // Both groups are set so that the text keeps its colour whether or not the window is
        // active.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            cell.palette.setColor(group, QPalette::Text, color);
        }
        const QWidget* widget = cell.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, Painter, widget);
    }
}
