// Waiting in a test for something to come true, with a time limit.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

// Runs the main thread's event loop until Ready holds; false when TimeoutMs
// passed first. The loop sleeps only until its next event, so a hand-over's
// wake-up is handled at once, and Ready is looked at after every millisecond.
template <typename Predicate>
bool RunUntil(Predicate Ready, int TimeoutMs = 10000) {
    if (Ready()) {
        return true;
    }
    const QDeadlineTimer deadline(TimeoutMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (Ready() || deadline.hasExpired()) {
            loop.quit();
        }
    });
    look.start(1);
    loop.exec();
    return Ready();
}

// Waits until Ready holds without handling any event, for a state that
// another thread or process reaches while this one must keep out of its event
// loop; looks again after PauseMs, or at once with 0. False when TimeoutMs
// passed first.
template <typename Predicate>
bool WaitUntil(Predicate Ready, int TimeoutMs = 10000, int PauseMs = 0) {
    const QDeadlineTimer deadline(TimeoutMs, Qt::PreciseTimer);
    while (!Ready()) {
        if (deadline.hasExpired()) {
            return false;
        }
        if (PauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
        } else {
            std::this_thread::yield();
        }
    }
    return true;
}
