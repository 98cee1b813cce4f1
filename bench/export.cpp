// Speed and memory of the packet list's exports: a million packet rows
// written as CSV, HTML, an Excel workbook and a Word document. Memory is the
// peak resident size during an export beyond the resident size before it.
// Last, the time to paint the preview of that list, which measures every text.
#include "ExportCsv.h"
#include "ExportDocx.h"
#include "ExportHtml.h"
#include "ExportXlsx.h"
#include "ListPrinter.h"
#include "TListColumn.h"
#include "TListRows.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int RowCount = 1'000'000;

// A field of /proc/self/status in kiB, e.g. "VmRSS:" or "VmHWM:".
long StatusKib(const std::string& Field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(Field, 0) == 0) {
            return std::stol(line.substr(Field.size()));
        }
    }
    return -1;
}

// Starts the peak resident size again from the present one.
bool ResetPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

std::vector<TListColumn> PacketColumns() {
    std::vector<TListColumn> columns;
    for (const char* caption :
         {"S", "IO", "Source", "Destination", "Type", "Local", "Remote", "Ack", "Seq", "Flag"}) {
        columns.push_back({caption, 75});
    }
    columns.push_back({"Data", 75, TColumnAlign::Left, TCellDecoding::Latin1});
    return columns;
}

// Texts like a capture's: TCP and UDP rows, header text in some Data cells.
void FillRows(TListRows& Rows) {
    for (int i = 0; i < RowCount; ++i) {
        const bool tcp = i % 3 != 0;
        const std::string port = std::to_string(1024 + i % 60000);
        const std::string seq = std::to_string(3'000'000'000u + static_cast<unsigned>(i));
        const std::string data = i % 5 == 0 ? "\x04\x01GET /, \"x\"" : "";
        const std::string_view cells[] = {i % 2 ? "I" : "O",
                                          "192.168.10.20",
                                          "10.0.0.1",
                                          tcp ? "TCP" : "UDP",
                                          port,
                                          "443",
                                          tcp ? "0" : "n/a",
                                          tcp ? std::string_view(seq) : "n/a",
                                          tcp ? "24" : "n/a",
                                          data};
        Rows.AppendRow({});
        for (const std::string_view cell : cells) {
            Rows.AppendSubItem(cell);
        }
    }
}

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

using Exporter =
    std::function<void(const TListRows&, const std::vector<TListColumn>&, const std::string&)>;

} // namespace

double PreviewSeconds(const TListRows& Rows, const std::vector<TListColumn>& Columns) {
    QImage page(685, 443, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter canvas(&page);
    const auto start = std::chrono::steady_clock::now();
    PaintListPreview(Rows, Columns, canvas, page.rect());
    return Seconds(start);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication application(argc, argv); // fonts for the preview
    TListRows rows;
    FillRows(rows);
    const std::vector<TListColumn> columns = PacketColumns();
    const fs::path dir = fs::temp_directory_path() / ("bench_export_" + std::to_string(getpid()));
    fs::create_directories(dir);

    const std::pair<const char*, Exporter> exports[] = {
        {"csv", ExportCsv}, {"html", ExportHtml}, {"xlsx", ExportXlsx}, {"docx", ExportDocx}};
    int status = 0;
    for (const auto& [Name, Export] : exports) {
        const std::string file = (dir / (std::string("list.") + Name)).string();
        const long before = StatusKib("VmRSS:");
        if (!ResetPeak()) {
            std::fprintf(stderr, "cannot reset the peak resident size\n");
            status = 1;
        }
        const auto start = std::chrono::steady_clock::now();
        try {
            Export(rows, columns, file);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", Name, error.what());
            status = 1;
            continue;
        }
        const double took = Seconds(start);
        const long peak = StatusKib("VmHWM:");
        const double fileMib = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
        const double extraMib = static_cast<double>(std::max(peak - before, 0L)) / 1024.0;
        std::printf("%s_seconds %.3f s\n", Name, took);
        std::printf("%s_extra_mib %.1f MiB\n", Name, extraMib);
        std::printf("%s_file_mib %.1f MiB\n", Name, fileMib);
        std::printf("%s_extra_per_file_size %.3f ratio\n", Name, extraMib / fileMib);
        fs::remove(file);
    }
    std::printf("preview_seconds %.3f s\n", PreviewSeconds(rows, columns));
    std::printf("export_rows %d rows\n", RowCount);
    fs::remove_all(dir);
    return status;
}
