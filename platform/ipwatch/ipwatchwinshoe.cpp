/*
 * Overwrites FCurrentIP at each timer tick, so a look-up that finds nothing empties the previous
 * address.
 */
#include "ipwatchwinshoe.h"

#include "LocalAddress.h"

namespace {
constexpr int DefaultWatchInterval = 1000; // ms
}

TWinshoeIPWatch::TWinshoeIPWatch(QObject* Parent) : QObject(Parent) {
    FTimer.setInterval(DefaultWatchInterval);
    connect(&FTimer, &QTimer::timeout, this, &TWinshoeIPWatch::LookUp);
    FTimer.start();
}

void TWinshoeIPWatch::LookUp() {
    FCurrentIP = LookUpLocalIPv4();
}
