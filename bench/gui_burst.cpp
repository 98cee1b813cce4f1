// The real main window capturing a burst of 74-byte TCP frames on a veth end
// in its own namespaces, then the engine alone with an empty packet handler
// and tcpdump -n on the same burst. Needs root.
//
//   gui_burst [frames [max_seconds]]      (default 1000000 and 300)
//
// The window runs on the display platform it is started with: QT_QPA_PLATFORM,
// else the X display in DISPLAY (a virtual one from Xvfb, say), else offscreen.
// Its handling is stopped after max_seconds; frames not handled by then count
// as kernel_drops, together with those the kernel dropped.
#include "BurstPeers.h"
#include "Namespace.h"
#include "Unit1.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

void Print(const char* Name, double Value, const char* Unit) {
    std::printf("%s %.0f %s\n", Name, Value, Unit);
}

void PrintRatio(const char* Name, double Ours, double Theirs) {
    std::printf("%s %.3f ratio\n", Name, Theirs > 0 ? Ours / Theirs : 0.0);
}

double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The resident private memory alone: the heap, not the kernel's capture ring
// mapped into the process.
double AnonymousResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) {
            return std::stod(line.substr(8)) * 1024.0;
        }
    }
    return 0;
}

// CPU time of the calling thread so far.
double ThreadCpuSeconds() {
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct TWindowResult {
    uint64_t Sent = 0;
    uint64_t Received = 0;
    uint64_t Handled = 0;
    int Rows = 0;
    double Rate = 0;
    double MainCpuPerFrameNs = 0;
    double BytesPerRow = 0;
    double AnonymousBytesPerRow = 0;
    double MaxTickGapMs = 0;
    double InjectRate = 0; // frames/s
};

TWindowResult RunWindow(const TTestHosts& Hosts, const TInjector& Injector, uint64_t Count,
                        int MaxSeconds) {
    TWindowResult result;
    QTemporaryDir programDir;
    TForm1 form(programDir.path());
    Form1 = &form;
    form.show();
    const int adapter = form.combobox1->findText(QString::fromStdString(Hosts.CaptureLink()));
    if (adapter < 0) {
        std::fprintf(stderr, "the capture end is not listed\n");
        return result;
    }
    form.combobox1->setCurrentIndex(adapter);
    QCoreApplication::processEvents();
    form.SpeedButton1->click();
    if (!Sniffing) {
        std::fprintf(stderr, "cannot start the capture\n");
        return result;
    }
    // From here on: the kernel's capture ring, mapped in at the start, is
    // the capture's cost, not the rows'.
    const double residentBefore = ResidentBytes();
    const double anonymousBefore = AnonymousResidentBytes();

    // The longest wait between two ticks of the window's timer, from the
    // burst's first frame on.
    Clock::time_point lastTick = Clock::now();
    double maxGap = 0;
    bool counting = false;
    QObject::connect(form.Timer1, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (counting) {
            maxGap =
                std::max(maxGap, std::chrono::duration<double, std::milli>(now - lastTick).count());
        }
        lastTick = now;
    });

    const uint64_t receivedBefore = ReceivedOn(Hosts.CaptureLink());
    std::atomic<bool> injected{false};
    std::thread injector([&] {
        const auto began = Clock::now();
        result.Sent = Injector.SendBurst(BurstFrame(), Count);
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        result.InjectRate = seconds > 0 ? static_cast<double>(result.Sent) / seconds : 0;
        injected = true;
    });

    // Done once the injector has finished and no frame came for a second,
    // or when time is up.
    Clock::time_point firstAt{}, lastAt{};
    double firstCpu = 0, lastCpu = 0;
    uint32_t seen = 0, firstSeen = 0;
    auto quietSince = Clock::now();
    const auto began = Clock::now();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (PacketCount != seen) {
            if (seen == 0) {
                firstAt = now;
                firstCpu = ThreadCpuSeconds();
                firstSeen = PacketCount;
                counting = true;
                lastTick = now;
            }
            seen = PacketCount;
            lastAt = now;
            lastCpu = ThreadCpuSeconds();
            quietSince = now;
        } else if (injected && now - quietSince > 1s) {
            QCoreApplication::quit();
        }
        if (now - began > std::chrono::seconds(MaxSeconds)) {
            QCoreApplication::quit();
        }
    });
    check.start(20);
    QCoreApplication::exec();
    injector.join();

    result.Handled = PacketCount;
    result.Rows = form.listview1->Count();
    result.Received = ReceivedOn(Hosts.CaptureLink()) - receivedBefore;
    if (result.Rows > 0) {
        result.BytesPerRow = (ResidentBytes() - residentBefore) / result.Rows;
        result.AnonymousBytesPerRow = (AnonymousResidentBytes() - anonymousBefore) / result.Rows;
    }
    const double seconds = std::chrono::duration<double>(lastAt - firstAt).count();
    result.Rate = seconds > 0 ? static_cast<double>(result.Handled) / seconds : 0;
    result.MaxTickGapMs = maxGap;
    if (seen > firstSeen) {
        result.MainCpuPerFrameNs = (lastCpu - firstCpu) * 1e9 / (seen - firstSeen);
    }
    // Destroying the window stops the capture and closes the report.
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const uint64_t count = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int maxSeconds = argc > 2 ? std::stoi(argv[2]) : 300;
    if (geteuid() != 0) {
        std::fprintf(stderr, "gui_burst needs root: it makes network namespaces\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    try {
        const TTestHosts hosts;
        // Before any other thread starts, so that they all live there.
        const TEnterNamespace inside(hosts.CaptureNamespace());
        const TInjector injector(hosts);
        QApplication app(argc, argv);
        QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
        std::fprintf(stderr, "gui_burst: display platform %s\n",
                     qPrintable(QGuiApplication::platformName()));

        const TWindowResult window = RunWindow(hosts, injector, count, maxSeconds);
        const double peak = PeakResidentMiB();
        const auto engine = RunEngineBurst(hosts, injector, count);
        const auto printed = RunTcpdump(hosts, injector, count, true);

        Print("frames_sent", static_cast<double>(window.Sent), "frames");
        Print("rows_shown", window.Rows, "rows");
        Print("kernel_drops",
              static_cast<double>(
                  window.Received > window.Handled ? window.Received - window.Handled : 0),
              "frames");
        // Where nothing is dropped a handled rate is the pace the frames
        // came at: the send rates tell that pace from what the window costs.
        Print("injection_rate", window.InjectRate, "frames/s");
        Print("handled_rate", window.Rate, "frames/s");
        Print("peak_rss_mib", peak, "MiB");
        Print("bytes_per_row", window.BytesPerRow, "bytes");
        Print("anon_bytes_per_row", window.AnonymousBytesPerRow, "bytes");
        Print("max_tick_gap_ms", window.MaxTickGapMs, "ms");
        Print("main_cpu_per_frame", window.MainCpuPerFrameNs, "ns");
        if (engine) {
            Print("engine_injection_rate", engine->InjectRate, "frames/s");
            Print("engine_handover_rate", engine->Rate, "frames/s");
            PrintRatio("handled_vs_engine", window.Rate, engine->Rate);
        }
        if (printed) {
            Print("tcpdump_n_handled", static_cast<double>(*printed), "frames");
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gui_burst: %s\n", error.what());
        return 1;
    }
}
