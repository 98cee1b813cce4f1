// The one QCoreApplication of a test program without widgets, made at first
// use and kept until the program ends.
#pragma once

#include <QCoreApplication>

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
