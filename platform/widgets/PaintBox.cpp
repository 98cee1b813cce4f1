#include "PaintBox.h"

#include <QPainter>
#include <QScopeGuard>
#include <cassert>

QPainter& TPaintBox::Canvas() const {
    assert(FCanvas != nullptr && "Canvas outside OnPaint");
    return *FCanvas;
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) {
        return;
    }
    QPainter painter(this);
    FCanvas = &painter;
    const auto forget = qScopeGuard([this] { FCanvas = nullptr; });
    OnPaint(this);
}
