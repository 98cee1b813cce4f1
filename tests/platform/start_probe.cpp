// Starts a capture on the first adapter listed and prints what came of it:
// "started", or the reason the start failed. The capture tests run it as a
// user who may not capture.
#include "Tovakclass.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication app(argc, argv);
    TTovakSniffer sniffer;
    if (sniffer.AdapterNames().empty()) {
        std::puts("no adapter");
    } else if (sniffer.Start(0)) {
        std::puts("started");
        sniffer.Stop();
    } else {
        std::puts(sniffer.StartFailReason().c_str());
    }
    return 0;
}
