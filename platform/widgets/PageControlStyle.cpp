#include "PageControlStyle.h"

TPageControlStyle::TPageControlStyle(QSize PageSize) : FPageSize(PageSize) {}

QRect TPageControlStyle::subElementRect(SubElement Element, const QStyleOption* Option,
                                        const QWidget* Widget) const {
    const QRect base = QProxyStyle::subElementRect(Element, Option, Widget);
    if (Element != SE_TabWidgetTabContents) {
        return base;
    }
    const QRect pane = QProxyStyle::subElementRect(SE_TabWidgetTabPane, Option, Widget);
    if (pane.width() < FPageSize.width() || pane.height() < FPageSize.height()) {
        return base;
    }
    QRect contents(QPoint(), FPageSize);
    contents.moveCenter(pane.center());
    return contents;
}
