/*
 * Shifts the window by the distance between its frame's centre and the screen's; without a screen
 * it stays put.
 */
#include "Centre.h"

#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& Window) {
    if (const QScreen* const Screen = Window.screen(); Screen != nullptr)
        Window.move(Screen->availableGeometry().center() - Window.frameGeometry().center() +
                    Window.pos());
}
