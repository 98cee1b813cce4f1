// The main block: the application, its title, the main window, the message
// loop; the window and its sniffer go only after the loop has ended.
#include "Unit1.h"

#include <QApplication>
#include <QFont>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "");
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    // The layout's fonts are Windows fonts; Liberation Sans comes closest to
    // their widths, so texts fit the fixed sizes the layout gives them.
    for (const char* family : {"Tahoma", "MS Sans Serif"}) {
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Sans"));
    }

    auto form = std::make_unique<TForm1>(QCoreApplication::applicationDirPath());
    Form1 = form.get();
    form->show();
    QApplication::exec();

    form.reset(); // FormDestroy, while every control still exists
    Form1 = nullptr;
    return 0;
}
