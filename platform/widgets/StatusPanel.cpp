/*
 * Shows a line of text and spaces out the repaints that text changes ask for. paintEvent stamps
 * the time, whatever caused the paint; RepaintSoon measures from that stamp and repaints at once
 * or arms a single timer for the rest of RepaintInterval.
 */
#include "StatusPanel.h"

#include <QPainter>
#include <QStyle>
#include <QTimer>

TStatusPanel::TStatusPanel(const QString& Text, QWidget* Parent) : QFrame(Parent), FText(Text) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

void TStatusPanel::setText(const QString& Text) {
    if (Text == FText) {
        return;
    }
    FText = Text;
    RepaintSoon();
}

void TStatusPanel::setAlignment(Qt::Alignment Alignment) {
    FAlignment = Alignment;
    update();
}

void TStatusPanel::RepaintSoon() {
    if (FRepaintDue) {
        return;
    }
    const qint64 since = FLastRepaint.isValid() ? FLastRepaint.elapsed() : RepaintInterval;
    if (since >= RepaintInterval) {
        update();
        return;
    }
    // After 15 ms the timer gets the other 25, and its one paint shows the newest FText.
    FRepaintDue = true;
    QTimer::singleShot(static_cast<int>(RepaintInterval - since), this, [this] {
        FRepaintDue = false;
        update();
    });
}

void TStatusPanel::paintEvent(QPaintEvent* Event) {
    FLastRepaint.start();
    QFrame::paintEvent(Event);
    QPainter painter(this);
    const int margin = frameWidth() + 2;
    style()->drawItemText(&painter, contentsRect().adjusted(margin, 0, -margin, 0), FAlignment,
                          palette(), isEnabled(), FText, QPalette::WindowText);
}
