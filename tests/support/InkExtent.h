// Where a picture holds ink: for asserting how far a painted page reaches.
#pragma once

#include <QImage>
#include <algorithm>
#include <utility>

// The lowest and the rightmost pixel that is not white, or -1.
inline std::pair<int, int> InkExtent(const QImage& Image) {
    int Bottom = -1, Right = -1;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if (Image.pixel(X, Y) != qRgb(255, 255, 255)) {
                Bottom = Y;
                Right = std::max(Right, X);
            }
        }
    }
    return {Bottom, Right};
}
