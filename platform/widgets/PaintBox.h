// TPaintBox: a drawing area that paints nothing of its own; its OnPaint
// event draws on Canvas whenever the area needs painting.
#pragma once

#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The painter of the current painting; valid only inside OnPaint.
    QPainter& Canvas() const;

    std::function<void(TPaintBox* Sender)> OnPaint;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QPainter* FCanvas = nullptr;
};
