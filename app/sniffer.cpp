// The main block: the application, its title, the main window, the message
// loop; the window and its sniffer go only after the loop has ended.
#include "FormFont.h"
#include "Unit1.h"

#include <QApplication>
#include <clocale>
#include <memory>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "");
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    SubstituteLayoutFonts();

    auto form = std::make_unique<TForm1>(QCoreApplication::applicationDirPath());
    Form1 = form.get();
    form->show();
    QApplication::exec();

    form.reset(); // FormDestroy, while every control still exists
    Form1 = nullptr;
    return 0;
}
