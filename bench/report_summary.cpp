// Times the report summary on a large report, and awk doing the same
// aggregation in one pass over the same file.
//   report_summary [records [addresses]]
#include "ReportRecord.h"
#include "ReportSummary.h"
#include "TextFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string AddressText(std::uint32_t Address) {
    return std::to_string(10) + "." + std::to_string((Address >> 16) & 255) + "." +
           std::to_string((Address >> 8) & 255) + "." + std::to_string(Address & 255);
}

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

template <typename F>
double SecondsOf(F Action) {
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int argc, char** argv) {
    const long Records = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    const auto Addresses = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 100'000);
    const auto Dir =
        std::filesystem::temp_directory_path() / ("report_summary." + std::to_string(::getpid()));
    std::filesystem::create_directory(Dir);
    const std::string FileName = Dir / "report.data";
    MakeReport(FileName, Records, Addresses);

    std::size_t Rows = 0;
    const double Summary = SecondsOf([&] { Rows = SummarizeReport(FileName).size(); });
    // awk sees CR LF line ends, so it strips the CR as the summary does.
    const std::string Awk = "awk '{sub(/\\r$/, \"\")} NR%2{a=$0; next} {h[a]++; t[a]+=$0} "
                            "END{for (k in h) print k, h[k], t[k]}' '" +
                            FileName + "' >/dev/null";
    int AwkStatus = 0;
    const double AwkSeconds = SecondsOf([&] { AwkStatus = std::system(Awk.c_str()); });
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
    return 0;
}
