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

namespace {

std::string AddressText(std::uint32_t Address) {
    return std::to_string(10) + "." + std::to_string((Address >> 16) & 255) + "." +
           std::to_string((Address >> 8) & 255) + "." + std::to_string(Address & 255);
}

// Records over Addresses addresses picked at random.
void MakeReport(const std::string& FileName, long Records, std::uint32_t Addresses) {
    std::mt19937 Random(42);
    std::uniform_int_distribution<std::uint32_t> Pick(0, Addresses - 1);
    std::uniform_int_distribution<std::int32_t> Size(60, 1514);
    TextFile Report;
    Report.Rewrite(FileName);
    for (long I = 0; I < Records; ++I)
        WriteReportRecord(Report, AddressText(Pick(Random)), Size(Random));
    Report.Close();
}

// One record for each of Addresses addresses, as a flood with forged source
// addresses writes them.
void MakeFloodReport(const std::string& FileName, std::uint32_t Addresses) {
    std::mt19937 Random(7);
    std::uniform_int_distribution<std::int32_t> Size(60, 1514);
    TextFile Report;
    Report.Rewrite(FileName);
    for (std::uint32_t I = 0; I < Addresses; ++I)
        WriteReportRecord(Report, AddressText(I), Size(Random));
    Report.Close();
}

template <typename F>
double SecondsOf(F Action) {
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& Field) {
    std::ifstream Status("/proc/self/status");
    std::string Name;
    while (Status >> Name) {
        double KiB = 0;
        if (Name == Field + ":" && Status >> KiB)
            return KiB * 1024;
        Status.ignore(1 << 10, '\n');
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
    TAdvListView List;
    AddReportColumns(List);
    List.resize(600, 300);
    List.show();
    QCoreApplication::processEvents();
    ResetPeak();
    const double Before = StatusBytes("VmRSS");
    TListMemory Result;
    Result.Seconds = SecondsOf([&] {
        ShowReportSummary(List, FileName);
        while (List.model()->rowCount() < List.Count())
            QCoreApplication::processEvents();
    });
    Result.Rows = List.Count();
    if (Result.Rows > 0)
        Result.BytesPerAddress = (StatusBytes("VmHWM") - Before) / Result.Rows;
    return Result;
}

} // namespace

int main(int argc, char** argv) {
    const long Records = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const auto Addresses = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 100'000);
    const auto Distinct = static_cast<std::uint32_t>(argc > 3 ? std::atol(argv[3]) : 3'000'000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const auto Dir =
        std::filesystem::temp_directory_path() / ("report_summary." + std::to_string(::getpid()));
    std::filesystem::create_directory(Dir);
    const std::string FileName = Dir / "report.data";
    MakeReport(FileName, Records, Addresses);

    std::size_t Rows = 0;
    const double Summary = SecondsOf([&] { Rows = SummarizeReport(FileName).Size(); });
    // awk sees CR LF line ends, so it strips the CR as the summary does.
    const std::string Awk = "awk '{sub(/\\r$/, \"\")} NR%2{a=$0; next} {h[a]++; t[a]+=$0} "
                            "END{for (k in h) print k, h[k], t[k]}' '" +
                            FileName + "' >/dev/null";
    int AwkStatus = 0;
    const double AwkSeconds = SecondsOf([&] { AwkStatus = std::system(Awk.c_str()); });

    MakeFloodReport(FileName, Distinct);
    const TListMemory List = MeasureList(FileName);
    std::filesystem::remove_all(Dir);

    std::printf("records %ld count\n", Records);
    std::printf("addresses %zu count\n", Rows);
    std::printf("summary_seconds %.3f s\n", Summary);
    std::printf("summary_records_per_second %.0f records/s\n", Records / Summary);
    if (AwkStatus != 0) {
        std::fprintf(stderr, "awk failed\n");
        return 1;
    }
    std::printf("awk_seconds %.3f s\n", AwkSeconds);
    std::printf("awk_over_summary %.2f ratio\n", AwkSeconds / Summary);
    std::printf("list_addresses %d count\n", List.Rows);
    std::printf("list_fill_seconds %.3f s\n", List.Seconds);
    std::printf("summary_bytes_per_address %.1f bytes\n", List.BytesPerAddress);
    return 0;
}
