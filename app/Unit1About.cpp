// The About page's and the menus' own commands.
#include "Unit1.h"

#include <QDesktopServices>
#include <QUrl>

void TForm1::OpenWebsite() {
    // Whether a browser opens or not, the program says nothing of its own.
    QDesktopServices::openUrl(QUrl(QStringLiteral(SNIFFER_WEBSITE_URL)));
}

void TForm1::SpeedButton6Click(QObject*) {
    OpenWebsite();
}

void TForm1::Visitwebsite1Click(QObject*) {
    OpenWebsite();
}

void TForm1::Exit1Click(QObject*) {
    close();
}

void TForm1::About1Click(QObject*) {
    PageControl1->setCurrentWidget(TabSheet3);
}
