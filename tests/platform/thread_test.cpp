// The thread class's hand-over to the main thread, through the Qt event loop
// and through WaitFor.
#include "CoreApplication.h"
#include "RunUntil.h"
#include "TThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class BodyThread : public TThread {
public:
    explicit BodyThread(std::function<void(BodyThread&)> Body) : FBody(std::move(Body)) {}
    ~BodyThread() override {
        Terminate();
        WaitFor();
    }
    using TThread::Terminated;

protected:
    void Execute() override { FBody(*this); }

private:
    std::function<void(BodyThread&)> FBody;
};

class Thread : public testing::Test {
protected:
    void SetUp() override { App(); }
    const std::thread::id mainThread = std::this_thread::get_id();
};

// A long stream of hand-overs, with pauses on either side now and then, so
// that the spinning, the posted wake-up and both sleeps are all passed
// through: none may be lost or run twice or out of order.
TEST_F(Thread, EveryHandOverRunsOnceInOrderOnTheMainThread) {
    constexpr int count = 100000;
    std::vector<int> ran;
    ran.reserve(count);
    bool onMainThread = true;
    BodyThread thread([&](BodyThread&) {
        for (int i = 0; i < count; ++i) {
            if (i % 10000 == 1) {
                std::this_thread::sleep_for(3ms); // the main thread returns to its loop
            }
            TThread::Synchronize([&] {
                onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
                ran.push_back(i);
                if (i % 10000 == 2) {
                    std::this_thread::sleep_for(2ms); // the caller goes to sleep
                }
            });
        }
    });
    thread.Resume();
    // The event loop itself, which sleeps between events, carries them out.
    ASSERT_TRUE(RunUntil([&] { return thread.Finished(); }, 60000));
    thread.WaitFor();
    ASSERT_EQ(ran.size(), size_t{count});
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(ran[i], i);
    }
    EXPECT_TRUE(onMainThread);
}

TEST_F(Thread, WaitForRunsHandOversAndNoOtherEvent) {
    bool otherEvent = false;
    QMetaObject::invokeMethod(
        &App(), [&] { otherEvent = true; }, Qt::QueuedConnection);
    std::vector<bool> seenOther;
    BodyThread thread([&](BodyThread&) {
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(2ms);
            TThread::Synchronize([&] { seenOther.push_back(otherEvent); });
        }
    });
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(seenOther, std::vector<bool>(3, false));
    EXPECT_FALSE(otherEvent);
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherEvent);
}

TEST_F(Thread, WhatTheMethodThrowsReachesTheCaller) {
    std::string caught;
    BodyThread thread([&](BodyThread&) {
        try {
            TThread::Synchronize([] { throw std::runtime_error("no room"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        throw std::logic_error("body failed");
    });
    thread.Resume();
    thread.WaitFor();
    EXPECT_EQ(caught, "no room");
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::logic_error);
}

TEST_F(Thread, CreatedSuspendedAndStoppedByTheFlag) {
    bool ran = false;
    {
        BodyThread never([&](BodyThread&) { ran = true; });
        never.WaitFor(); // never resumed: returns at once
        EXPECT_FALSE(never.Finished());
    }
    EXPECT_FALSE(ran);

    int rounds = 0;
    auto looping = std::make_unique<BodyThread>([&](BodyThread& Self) {
        while (!Self.Terminated()) {
            TThread::Synchronize([&] { ++rounds; });
        }
    });
    looping->Resume();
    ASSERT_TRUE(RunUntil([&] { return rounds > 10; }));
    looping.reset(); // sets the flag, runs the last hand-over and waits
    const int last = rounds;
    QCoreApplication::processEvents();
    EXPECT_EQ(rounds, last);
}

} // namespace
