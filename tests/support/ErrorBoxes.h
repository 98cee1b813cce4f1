// Reads and closes every message box that comes up while it lives, as the
// user would read it and press OK, so that a window test can run handlers
// that show errors.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class ErrorBoxes {
public:
    ErrorBoxes() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { CloseShownBox(); });
        FTimer.start(5);
    }
    ErrorBoxes(const ErrorBoxes&) = delete;
    ErrorBoxes& operator=(const ErrorBoxes&) = delete;

    // The texts of the boxes shown so far, in order.
    const QStringList& Texts() const { return FTexts; }
    void Clear() { FTexts.clear(); }

private:
    void CloseShownBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        FTexts.append(box->text());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    }

    QTimer FTimer;
    QStringList FTexts;
};
