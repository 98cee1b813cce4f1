// A burst of 74-byte TCP frames into a veth pair at the injector's top speed,
// captured by the engine with an empty packet handler and a running event
// loop, then by tcpdump for comparison. Needs root.
//
//   capture_burst [frames]      (default 1000000)
#include "BurstPeers.h"
#include "Injector.h"
#include "Namespace.h"
#include "TestHosts.h"
#include "Tovakclass.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace frames;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

void Print(const char* Name, double Value, const char* Unit) {
    std::printf("%s %.0f %s\n", Name, Value, Unit);
}

void PrintRatio(const char* Name, double Ours, double Theirs) {
    std::printf("%s %.3f ratio\n", Name, Theirs > 0 ? Ours / Theirs : 0.0);
}

// The engine: frames handed over to an empty handler while the event loop runs.
struct TEngineResult {
    uint64_t Sent = 0;
    uint64_t HandedOver = 0;
    uint64_t Received = 0;
    uint64_t KernelDrops = 0;
    double InjectRate = 0;
    double Rate = 0;
};

TEngineResult RunEngine(const TTestHosts& Hosts, const TInjector& Injector, uint64_t Count) {
    TTovakSniffer sniffer;
    uint64_t handed = 0;
    Clock::time_point firstAt;
    Clock::time_point lastAt;
    sniffer.SetOnPacket([&](int32_t, const uint8_t*, int32_t, const TTovakPacketBase&) {
        lastAt = Clock::now();
        if (handed++ == 0) {
            firstAt = lastAt;
        }
    });
    TEngineResult result;
    if (sniffer.AdapterNames().empty() || !sniffer.Start(0)) {
        std::fprintf(stderr, "cannot start the capture: %s\n", sniffer.StartFailReason().c_str());
        return result;
    }
    const uint64_t receivedBefore = ReceivedOn(Hosts.CaptureLink());
    std::atomic<bool> injected{false};
    std::thread injector([&] {
        const auto began = Clock::now();
        result.Sent = Injector.SendBurst(BurstFrame(), Count);
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        result.InjectRate = seconds > 0 ? static_cast<double>(result.Sent) / seconds : 0;
        injected = true;
    });

    // Done once the injector has finished and no frame came for a second.
    uint64_t seen = 0;
    auto quietSince = Clock::now();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (handed != seen) {
            seen = handed;
            quietSince = Clock::now();
        } else if (injected && Clock::now() - quietSince > 1s) {
            QCoreApplication::quit();
        }
    });
    check.start(50);
    QCoreApplication::exec();
    injector.join();
    sniffer.Stop();

    // Every frame the capture end received was offered to the capture's
    // socket: what did not reach the handler, the kernel dropped.
    result.Received = ReceivedOn(Hosts.CaptureLink()) - receivedBefore;
    result.HandedOver = handed;
    result.KernelDrops = result.Received > handed ? result.Received - handed : 0;
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    result.Rate = seconds > 0 ? static_cast<double>(handed) / seconds : 0;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const uint64_t count = argc > 1 ? std::stoull(argv[1]) : 1000000;
    if (geteuid() != 0) {
        std::fprintf(stderr, "capture_burst needs root: it makes network namespaces\n");
        return 1;
    }
    try {
        const TTestHosts hosts;
        // Before any other thread starts, so that they all live there.
        const TEnterNamespace inside(hosts.CaptureNamespace());
        const TInjector injector(hosts);
        QCoreApplication app(argc, argv);

        const TEngineResult engine = RunEngine(hosts, injector, count);
        const auto written = RunTcpdump(hosts, injector, count, false);
        const auto printed = RunTcpdump(hosts, injector, count, true);

        Print("frames_sent", static_cast<double>(engine.Sent), "frames");
        Print("injection_rate", engine.InjectRate, "frames/s");
        Print("frames_on_link", static_cast<double>(engine.Received), "frames");
        Print("frames_handed_over", static_cast<double>(engine.HandedOver), "frames");
        Print("kernel_drops", static_cast<double>(engine.KernelDrops), "frames");
        Print("handover_rate", engine.Rate, "frames/s");
        if (written) {
            Print("tcpdump_w_handled", static_cast<double>(*written), "frames");
            PrintRatio("handed_over_vs_tcpdump_w", static_cast<double>(engine.HandedOver),
                       static_cast<double>(*written));
        }
        if (printed) {
            Print("tcpdump_n_handled", static_cast<double>(*printed), "frames");
            PrintRatio("handed_over_vs_tcpdump_n", static_cast<double>(engine.HandedOver),
                       static_cast<double>(*printed));
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "capture_burst: %s\n", error.what());
        return 1;
    }
}
