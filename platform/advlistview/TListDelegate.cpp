/*
 * Draws a cell through the widget's style in the colour that the view's PrepareCell hands back,
 * and draws nothing when it returns false.
 */
#include "TListDelegate.h"

#include "TAdvListView.h"

#include <QApplication>

TListDelegate::TListDelegate(TAdvListView& View) : QStyledItemDelegate(&View), FView(View) {}

void TListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const {
    QStyleOptionViewItem Cell = Option;
    initStyleOption(&Cell, Index);
    QColor Color;
    if (FView.PrepareCell(Index.row(), Index.column(), Cell.state, Color)) {
        // Both groups are set, since a style chooses by whether the window is active and the
        // colour must hold either way.
        for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
            Cell.palette.setColor(Group, QPalette::Text, Color);
        }
        const QWidget* Widget = Cell.widget;
        QStyle* Style = Widget ? Widget->style() : QApplication::style();
        Style->drawControl(QStyle::CE_ItemViewItem, &Cell, Painter, Widget);
    }
}
