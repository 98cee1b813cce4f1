#include "Centre.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& Window) {
    if (const QScreen* const screen = Window.screen(); screen != nullptr) {
        Window.move(screen->availableGeometry().center() - Window.frameGeometry().center() +
                    Window.pos());
    }
}
