// The main of a window test program: the offscreen platform, one application
// under the program's title, and a temporary folder as the user's
// configuration directory, set before anything can read the real one.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

inline int RunWindowTests(int argc, char** argv, const char* Title) {
    const QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when ctest lists the tests
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Title));
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
