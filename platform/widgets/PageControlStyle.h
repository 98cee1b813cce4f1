// A page control whose pages have the content area that the layout gives
// them, whatever frame the style draws: the pages' rectangle is centred in
// the pane. Where the pane is too small for it, the style's own stays.
#pragma once

#include <QProxyStyle>
#include <QSize>

class TPageControlStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TPageControlStyle(QSize PageSize);

    QRect subElementRect(SubElement Element, const QStyleOption* Option,
                         const QWidget* Widget) const override;

private:
    QSize FPageSize;
};
