// Where a picture holds ink: for asserting how far a painted page reaches.
#pragma once

#include <QImage>
#include <algorithm>
#include <utility>
#include <vector>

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

// The runs of pixel rows that hold ink, top to bottom: the lines of text of a
// page whose texts reach below the baseline no more than the line gap allows.
struct TInkLine {
    int Top, Bottom;
};

inline std::vector<TInkLine> InkLines(const QImage& Image) {
    std::vector<TInkLine> lines;
    bool inLine = false;
    for (int y = 0; y < Image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < Image.width() && !ink; ++x) {
            ink = Image.pixel(x, y) != qRgb(255, 255, 255);
        }
        if (ink && !inLine) {
            lines.push_back({y, y});
        }
        if (ink) {
            lines.back().Bottom = y;
        }
        inLine = ink;
    }
    return lines;
}
