// Times the report summary on a large report, and awk doing the same
// aggregation in one pass over the same file; then the memory that the
// Reports list takes for a report of millions of distinct addresses.
//   report_summary [records [addresses [distinct]]]
#include "ReportList.h"
#include "ReportRecord.h"
#include "ReportSummary.h"
#include "TAdvListView.h"
#include "TextFile.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string AddressText(std::uint32_t Address) {
    return std::to_string(10) + "." + std::to_string((Address >> 16) & 255) + "." +
           std::to_string((Address >> 8) & 255) + "." + std::to_string(Address & 255);
}

// Records over Addresses addresses picked at random.
void MakeReport(const std::string& FileName, long Records, std::uint32_t Addresses) {
    std::mt19937 random(42);
    std::uniform_int_distribution<std::uint32_t> pick(0, Addresses - 1);
    std::uniform_int_distribution<std::int32_t> size(60, 1514);
    TextFile report;
    report.Rewrite(FileName);
    for (long i = 0; i < Records; ++i) {
        WriteReportRecord(report, AddressText(pick(random)), size(random));
    }
    report.Close();
}

// One record for each of Addresses addresses, as a flood with forged source
// addresses writes them.
void MakeFloodReport(const std::string& FileName, std::uint32_t Addresses) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> size(60, 1514);
    TextFile report;
    report.Rewrite(FileName);
    for (std::uint32_t i = 0; i < Addresses; ++i) {
        WriteReportRecord(report, AddressText(i), size(random));
    }
    report.Close();
}

template <typename F>
double SecondsOf(F Action) {
    const auto start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The per-packet handler's part: Records records of ready address texts, as
// it writes them, to the file and closed.
double RecordWriteSeconds(const std::string& FileName, long Records) {
    std::vector<std::string> addresses;
    for (std::uint32_t i = 0; i < 1024; ++i) {
        addresses.push_back(AddressText(i * 2654435761U));
    }
    TextFile report;
    report.Rewrite(FileName);
    return SecondsOf([&] {
        for (long i = 0; i < Records; ++i) {
            WriteReportRecord(report, addresses[static_cast<std::size_t>(i) & 1023],
                              static_cast<std::int32_t>(60 + (i & 1023)));
        }
        report.Close();
    });
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& Field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        double kiB = 0;
        if (name == Field + ":" && status >> kiB) {
            return kiB * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// Starts a new peak of the resident set at what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct TListMemory {
    double Seconds = 0;
    double BytesPerAddress = 0;
    int Rows = 0;
};

// The Reports list filled from the file, shown, and caught up: the peak
// resident memory that this adds over what was resident before, per address.
TListMemory MeasureList(const std::string& FileName) {
    TAdvListView list;
    AddReportColumns(list);
    list.resize(600, 300);
    list.show();
    QCoreApplication::processEvents();
    ResetPeak();
    const double before = StatusBytes("VmRSS");
    TListMemory result;
    result.Seconds = SecondsOf([&] {
        ShowReportSummary(list, FileName);
        while (list.model()->rowCount() < list.Count()) {
            QCoreApplication::processEvents();
        }
    });
    result.Rows = list.Count();
    if (result.Rows > 0) {
        result.BytesPerAddress = (StatusBytes("VmHWM") - before) / result.Rows;
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const long records = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const auto addresses = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 100'000);
    const auto distinct = static_cast<std::uint32_t>(argc > 3 ? std::atol(argv[3]) : 3'000'000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const auto dir =
        std::filesystem::temp_directory_path() / ("report_summary." + std::to_string(::getpid()));
    std::filesystem::create_directory(dir);
    const std::string fileName = dir / "report.data";
    const double writing = RecordWriteSeconds(fileName, records);
    MakeReport(fileName, records, addresses);

    std::size_t rows = 0;
    const double summary = SecondsOf([&] { rows = SummarizeReport(fileName).Size(); });
    // awk sees CR LF line ends, so it strips the CR as the summary does.
    const std::string awk = "awk '{sub(/\\r$/, \"\")} NR%2{a=$0; next} {h[a]++; t[a]+=$0} "
                            "END{for (k in h) print k, h[k], t[k]}' '" +
                            fileName + "' >/dev/null";
    int awkStatus = 0;
    const double awkSeconds = SecondsOf([&] { awkStatus = std::system(awk.c_str()); });

    MakeFloodReport(fileName, distinct);
    const TListMemory list = MeasureList(fileName);
    std::filesystem::remove_all(dir);

    std::printf("records %ld count\n", records);
    std::printf("addresses %zu count\n", rows);
    std::printf("record_writes_per_second %.0f records/s\n", records / writing);
    std::printf("summary_seconds %.3f s\n", summary);
    std::printf("summary_records_per_second %.0f records/s\n", records / summary);
    if (awkStatus != 0) {
        std::fprintf(stderr, "awk failed\n");
        return 1;
    }
    std::printf("awk_seconds %.3f s\n", awkSeconds);
    std::printf("awk_over_summary %.2f ratio\n", awkSeconds / summary);
    std::printf("list_addresses %d count\n", list.Rows);
    std::printf("list_fill_seconds %.3f s\n", list.Seconds);
    std::printf("summary_bytes_per_address %.1f bytes\n", list.BytesPerAddress);
    return 0;
}
