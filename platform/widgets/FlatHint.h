// TFlatHint: shows every hint of the program with its own timing, in place
// of Qt's tool tip timing.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QWidget;

class TFlatHint : public QObject {
    Q_OBJECT

public:
    static constexpr int HintPause = 500;      // ms of rest before a hint shows
    static constexpr int HintShortPause = 25;  // ms, moving on from a shown hint
    static constexpr int HintHidePause = 5000; // ms a hint stays up

    // Takes over the hints of the whole application while it exists.
    explicit TFlatHint(QObject* Parent = nullptr);
    ~TFlatHint() override;

    // The pause of the hint about to show, -1 when none is pending.
    int PendingPause() const { return FWake.isActive() ? FWake.interval() : -1; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void MouseRestsOn(QWidget* Widget, const QPoint& GlobalPos);
    void Cancel();
    void LeaveShown();
    void Show();
    bool Awake() const;

    QTimer FWake;
    QPointer<QWidget> FTarget; // the hinted widget under the mouse
    QPoint FPos;
    QPointer<QWidget> FShown; // whose hint is up
    QElapsedTimer FSinceHidden;
};
