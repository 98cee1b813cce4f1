// Placing a window as a form whose position is the screen's centre.
#pragma once

class QWidget;

// Moves Window, already shown, so that its frame sits in the middle of the
// available area of its screen.
void CentreOnScreen(QWidget& Window);
