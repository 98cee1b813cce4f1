#include "FlatHint.h"

#include "FormFont.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

namespace {

// The widget whose hint applies at Widget: itself or the nearest parent
// within its window that has one.
QWidget* HintedWidget(QWidget* Widget) {
    for (QWidget* w = Widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (!w->toolTip().isEmpty()) {
            return w;
        }
    }
    return nullptr;
}

} // namespace

TFlatHint::TFlatHint(QObject* Parent) : QObject(Parent) {
    FWake.setSingleShot(true);
    connect(&FWake, &QTimer::timeout, this, &TFlatHint::Show);
    QToolTip::setFont(FormFont());
    qApp->installEventFilter(this);
}

TFlatHint::~TFlatHint() {
    qApp->removeEventFilter(this);
}

bool TFlatHint::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::ToolTip:
        return true; // Qt's own timing never shows a hint
    case QEvent::MouseMove: {
        auto* widget = qobject_cast<QWidget*>(Watched);
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        if (widget != nullptr && mouse->buttons() == Qt::NoButton) {
            MouseRestsOn(widget, mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::Leave:
        if (auto* widget = qobject_cast<QWidget*>(Watched);
            widget != nullptr && widget->isWindow()) {
            Cancel();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        Cancel();
        break;
    default:
        break;
    }
    return false;
}

void TFlatHint::MouseRestsOn(QWidget* Widget, const QPoint& GlobalPos) {
    QWidget* hinted = HintedWidget(Widget);
    if (hinted == nullptr) {
        Cancel();
        return;
    }
    FPos = GlobalPos;
    if (hinted == FShown) {
        return; // shown, or timed out: it stays so until the mouse leaves it
    }
    const int pause = Awake() ? HintShortPause : HintPause;
    if (FShown != nullptr) {
        LeaveShown(); // the next hint takes this one's place when it shows
    }
    FTarget = hinted;
    FWake.start(pause);
}

void TFlatHint::Cancel() {
    FWake.stop();
    FTarget = nullptr;
    if (FShown != nullptr) {
        LeaveShown();
        QToolTip::hideText();
    }
}

void TFlatHint::LeaveShown() {
    if (QToolTip::isVisible()) {
        FSinceHidden.start();
    }
    FShown = nullptr;
}

void TFlatHint::Show() {
    if (FTarget == nullptr || !FTarget->isVisible()) {
        return;
    }
    FShown = FTarget;
    QToolTip::showText(FPos, FTarget->toolTip(), FTarget, {}, HintHidePause);
}

// While a hint is up, or shortly after the mouse left one, the next hint
// follows at once.
bool TFlatHint::Awake() const {
    if (FShown != nullptr && QToolTip::isVisible()) {
        return true;
    }
    return FSinceHidden.isValid() && FSinceHidden.elapsed() < HintPause;
}
