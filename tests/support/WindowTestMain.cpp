// The main of the window and widget tests: the offscreen platform, one
// application, and a temporary folder as the user's configuration folder,
// set before anything can read the real one.
#include "FormFont.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when ctest lists the tests
    }
    const QApplication application(argc, argv);
    SubstituteLayoutFonts(); // the program's fonts, as a user sees them
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
