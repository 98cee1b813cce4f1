// A list's preview page as the window shows it: painted on white at 96
// pixels per inch.
#pragma once

#include "TAdvListView.h"

#include <QImage>
#include <QPainter>

inline QImage PreviewPicture(const TAdvListView& View, int Width, int Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 per inch
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter canvas(&image);
    View.PaintPreview(canvas, image.rect());
    return image;
}
