// Runs the event loop until a condition holds, without the sleeps of
// QTest::qWaitFor, during which a hand-over would wait.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// False when TimeoutMs passed first.
template <typename Predicate>
bool RunUntil(Predicate Ready, int TimeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!Ready()) {
        if (clock.elapsed() > TimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
