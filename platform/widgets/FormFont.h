// The layout's fonts: its small text face, used by the hints and the printout
// alike, and what stands in for the layout's Windows fonts here.
#pragma once

#include <QFont>
#include <QString>

// The layout's fonts are Windows fonts; Liberation Sans comes closest to
// their widths, so texts fit the fixed sizes the layout gives them. Without
// it an unknown family falls to whatever sans-serif face the machine has.
inline void SubstituteLayoutFonts() {
    for (const char* family : {"Tahoma", "MS Sans Serif"}) {
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
    }
}

inline QFont FormFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
