// The application's error box.
#pragma once

#include <QString>

class QWidget;

// The message as the box shows it: with "." added when its last character
// sorts after ".".
QString ErrorBoxText(const QString& Message);

// A modal box under the application's title (QCoreApplication::applicationName)
// with an error icon, the message and OK.
void ShowErrorBox(const QString& Message, QWidget* Parent = nullptr);
