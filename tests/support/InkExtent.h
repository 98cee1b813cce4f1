// Where a picture holds ink: for asserting how far a painted page reaches.
#pragma once

#include <QImage>
#include <algorithm>
#include <utility>

// The lowest and the rightmost pixel that is not white, or -1.
inline std::pair<int, int> InkExtent(const QImage& Image) {
    int bottom = -1, right = -1;
    for (int y = 0; y < Image.height(); ++y) {
        for (int x = 0; x < Image.width(); ++x) {
            if (Image.pixel(x, y) != qRgb(255, 255, 255)) {
                bottom = y;
                right = std::max(right, x);
            }
        }
    }
    return {bottom, right};
}
