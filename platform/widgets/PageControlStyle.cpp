/*
 * Replaces one rectangle of the base style, that of the tab pages' contents, and passes the others
 * through.
 */
#include "PageControlStyle.h"

TPageControlStyle::TPageControlStyle(QSize PageSize) : FPageSize(PageSize) {}

QRect TPageControlStyle::subElementRect(SubElement Element, const QStyleOption* Option,
                                        const QWidget* Widget) const {
    const QRect Base = QProxyStyle::subElementRect(Element, Option, Widget);
    if (Element != SE_TabWidgetTabContents)
        return Base;
    const QRect Pane = QProxyStyle::subElementRect(SE_TabWidgetTabPane, Option, Widget);
    // One short side is enough: a 300 by 200 page in a 320 by 190 pane keeps Base.
    if (Pane.width() < FPageSize.width() || Pane.height() < FPageSize.height())
        return Base;
    QRect Contents(QPoint(), FPageSize);
    Contents.moveCenter(Pane.center());
    return Contents;
}
