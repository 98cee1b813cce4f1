#include "ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>

QString ErrorBoxText(const QString& Message) {
    if (!Message.isEmpty() && Message.back() > QLatin1Char('.')) {
        return Message + QLatin1Char('.');
    }
    return Message;
}

void ShowErrorBox(const QString& Message, QWidget* Parent) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    ErrorBoxText(Message), QMessageBox::Ok, Parent);
    box.exec();
}
