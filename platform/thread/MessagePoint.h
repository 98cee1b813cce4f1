// Where long work on the main thread, such as a hand-over's packet handler,
// lets the window handle the messages that wait for it.
#pragma once

#include <chrono>

class TMessagePoint {
public:
    // How long a message other than a posted event may wait for the next
    // message point while they keep coming.
    static constexpr std::chrono::microseconds PollInterval{250};
    // Points between two looks at the clock: reading it costs more than the
    // rest of a point when nothing waits, and a stream of points comes a few
    // microseconds apart.
    static constexpr unsigned PointsPerClockRead = 8;

    // Handles the events posted to the main thread (queued calls, repaints,
    // hand-over wake-ups) at once; input, timers and the window system's
    // events when PollInterval has passed since this point last polled for
    // them. A poll costs about a microsecond even when nothing waits, far more
    // than the check for posted events.
    void HandleWaitingMessages();

private:
    bool PollDue();

    std::chrono::steady_clock::time_point FLastPoll{};
    unsigned FPointsSinceClockRead = 0;
};
