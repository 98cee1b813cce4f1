/*
 * Lets long work handle Qt events; the cheap path leaves FLastPoll alone, so frequent calls cannot
 * put off a full poll.
 */
#include "MessagePoint.h"

#include <QCoreApplication>

void TMessagePoint::HandleWaitingMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPoll < PollInterval) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    FLastPoll = now;
    QCoreApplication::processEvents();
}
