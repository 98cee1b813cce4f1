// One panel of the status bar: a sunken frame with a line of text.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QString>

class TStatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit TStatusPanel(const QString& Text, QWidget* Parent = nullptr);

    const QString& text() const { return FText; }
    // The text is the panel's at once; while it keeps changing the panel is
    // repainted at most once per RepaintInterval, since the per-packet
    // handler changes it twice a frame and a repaint costs far more than a
    // frame's other work.
    void setText(const QString& Text);

    Qt::Alignment alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment Alignment);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    static constexpr qint64 RepaintInterval = 40; // ms

    void RepaintSoon();

    QString FText;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QElapsedTimer FLastRepaint;
    bool FRepaintDue = false;
};
