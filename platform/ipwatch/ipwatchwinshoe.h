// TWinshoeIPWatch: the machine's current IPv4 address, renewed on a timer.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

class TWinshoeIPWatch : public QObject {
    Q_OBJECT

public:
    // Watches from creation on; the first look-up comes one WatchInterval later.
    explicit TWinshoeIPWatch(QObject* Parent = nullptr);

    // Dotted decimal; empty before the first look-up and while the machine
    // has no up, non-loopback IPv4 interface.
    const std::string& CurrentIP() const { return FCurrentIP; }

    int WatchInterval() const { return FTimer.interval(); }

private:
    void LookUp();

    std::string FCurrentIP;
    QTimer FTimer;
};
