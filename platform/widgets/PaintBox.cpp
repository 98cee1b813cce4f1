/*
 * Lends OnPaint a painter through FCanvas for the length of one paint event.
 */
#include "PaintBox.h"

#include <QPainter>
#include <QScopeGuard>
#include <cassert>

QPainter& TPaintBox::Canvas() const {
    assert(FCanvas != nullptr && "Canvas outside OnPaint");
    return *FCanvas;
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint)
        return;
    QPainter Painter(this);
    FCanvas = &Painter;
    // Clears the pointer also when OnPaint throws, before Painter is destroyed.
    const auto Forget = qScopeGuard([this] { FCanvas = nullptr; });
    OnPaint(this);
}
