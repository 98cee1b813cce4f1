// The layout's small text face, used by the hints and the printout alike.
#pragma once

#include <QFont>

inline QFont FormFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
