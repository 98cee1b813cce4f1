// A burst of 74-byte TCP frames into a veth pair at the injector's top speed,
// captured by the engine with an empty packet handler and a running event
// loop, then by tcpdump for comparison. Needs root.
//
//   capture_burst [frames]      (default 1000000)
#include "BurstPeers.h"
#include "Injector.h"
#include "Namespace.h"
#include "TestHosts.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

void Print(const char* Name, double Value, const char* Unit) {
    std::printf("%s %.0f %s\n", Name, Value, Unit);
}

void PrintRatio(const char* Name, double Ours, double Theirs) {
    std::printf("%s %.3f ratio\n", Name, Theirs > 0 ? Ours / Theirs : 0.0);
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

        const auto engine = RunEngineBurst(hosts, injector, count);
        if (!engine) {
            return 1;
        }
        const auto written = RunTcpdump(hosts, injector, count, false);
        const auto printed = RunTcpdump(hosts, injector, count, true);

        // Every frame the capture end received was offered to the capture's
        // socket: what did not reach the handler, the kernel dropped.
        const uint64_t drops =
            engine->Received > engine->HandedOver ? engine->Received - engine->HandedOver : 0;
        Print("frames_sent", static_cast<double>(engine->Sent), "frames");
        Print("injection_rate", engine->InjectRate, "frames/s");
        Print("frames_on_link", static_cast<double>(engine->Received), "frames");
        Print("frames_handed_over", static_cast<double>(engine->HandedOver), "frames");
        Print("kernel_drops", static_cast<double>(drops), "frames");
        Print("handover_rate", engine->Rate, "frames/s");
        if (written) {
            Print("tcpdump_w_handled", static_cast<double>(*written), "frames");
            PrintRatio("handed_over_vs_tcpdump_w", static_cast<double>(engine->HandedOver),
                       static_cast<double>(*written));
        }
        if (printed) {
            Print("tcpdump_n_handled", static_cast<double>(*printed), "frames");
            PrintRatio("handed_over_vs_tcpdump_n", static_cast<double>(engine->HandedOver),
                       static_cast<double>(*printed));
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "capture_burst: %s\n", error.what());
        return 1;
    }
}
