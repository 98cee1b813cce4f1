// The message point of long work on the main thread: posted events are let
// through at every point, timers and input once the poll interval has passed,
// also while the points keep coming.
#include "CoreApplication.h"
#include "MessagePoint.h"

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A frame's work between two message points.
void Work(std::chrono::microseconds For) {
    const auto until = Clock::now() + For;
    while (Clock::now() < until) {
    }
}

TEST(MessagePoint, APostedCallRunsAtTheNextPointAlsoRightAfterAPoll) {
    App();
    TMessagePoint point;
    for (int i = 0; i < 100; ++i) {
        bool ran = false;
        QMetaObject::invokeMethod(
            &App(), [&] { ran = true; }, Qt::QueuedConnection);
        point.HandleWaitingMessages();
        EXPECT_TRUE(ran) << i;
    }
}

TEST(MessagePoint, ADueTimerRunsFromAStreamOfPoints) {
    App();
    TMessagePoint point;
    point.HandleWaitingMessages();
    bool fired = false;
    QTimer::singleShot(5ms, Qt::PreciseTimer, &App(), [&] { fired = true; });
    const auto deadline = Clock::now() + 10s;
    while (!fired && Clock::now() < deadline) {
        Work(1us);
        point.HandleWaitingMessages();
    }
    EXPECT_TRUE(fired);
}

} // namespace
