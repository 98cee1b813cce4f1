// The layout's small text face, used by the hints and the printout alike.
#pragma once

#include <QFont>

inline QFont FormFont() {
    QFont Font(QStringLiteral("MS Sans Serif"), 8);
    Font.setStyleHint(QFont::SansSerif);
    return Font;
}
