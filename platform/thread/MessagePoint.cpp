/*
 * Delivers Qt's posted events at each call, and lets a full event poll through only when a cheap
 * call counter and then the clock allow it.
 */
#include "MessagePoint.h"

#include <QCoreApplication>

void TMessagePoint::HandleWaitingMessages() {
    if (!PollDue()) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents();
}

bool TMessagePoint::PollDue() {
    if (++FPointsSinceClockRead < PointsPerClockRead) {
        return false;
    }
    FPointsSinceClockRead = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPoll < PollInterval) {
        return false;
    }
    FLastPoll = now;
    return true;
}
