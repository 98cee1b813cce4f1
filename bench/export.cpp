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
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        // The colon in Field keeps longer names from matching. stol skips the blanks and stops at
        // the unit: "VmRSS:   1234 kB" gives 1234.
        if (Line.rfind(Field, 0) == 0)
            return std::stol(Line.substr(Field.size()));
    }
    // No such field, or no such file.
    return -1;
}

// Starts the peak resident size again from the present one.
bool ResetPeak() {
    std::ofstream ClearRefs("/proc/self/clear_refs");
    // Writing 5 here makes the kernel set VmHWM back to the current VmRSS.
    ClearRefs << "5";
    // Without the flush the text would still sit in the buffer, and a refused write would go
    // unnoticed by the test below.
    ClearRefs.flush();
    return static_cast<bool>(ClearRefs);
}

std::vector<TListColumn> PacketColumns() {
    std::vector<TListColumn> Columns;
    for (const char* Caption :
         {"S", "IO", "Source", "Destination", "Type", "Local", "Remote", "Ack", "Seq", "Flag"})
        Columns.push_back({Caption, 75});
    // Data holds raw packet bytes, hence its own decoding.
    Columns.push_back({"Data", 75, TColumnAlign::Left, TCellDecoding::Latin1});
    return Columns;
}

// Texts like a capture's: TCP and UDP rows, header text in some Data cells.
void FillRows(TListRows& Rows) {
    for (int I = 0; I < RowCount; ++I) {
        // Rows 0, 3, 6 and so on are UDP, the other two thirds TCP.
        const bool Tcp = I % 3 != 0;
        const std::string Port = std::to_string(1024 + I % 60000);
        // Unsigned, because 3,000,000,000 is beyond a 32-bit int; the last row's 3,000,999,999
        // still fits.
        const std::string Seq = std::to_string(3'000'000'000u + static_cast<unsigned>(I));
        // Every fifth row gets control bytes, a comma and quotes, so that the exporters have
        // something to escape.
        const std::string Data = I % 5 == 0 ? "\x04\x01GET /, \"x\"" : "";
        // The cells are views into the strings above, which last for this pass of the loop, so
        // they must be appended within it.
        const std::string_view Cells[] = {I % 2 ? "I" : "O",
                                          "192.168.10.20",
                                          "10.0.0.1",
                                          Tcp ? "TCP" : "UDP",
                                          Port,
                                          "443",
                                          Tcp ? "0" : "n/a",
                                          Tcp ? std::string_view(Seq) : "n/a",
                                          Tcp ? "24" : "n/a",
                                          Data};
        // The row's own text is the empty S column; the ten cells that follow fill IO to Data.
        Rows.AppendRow({});
        for (const std::string_view Cell : Cells)
            Rows.AppendSubItem(Cell);
    }
}

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

using Exporter =
    std::function<void(const TListRows&, const std::vector<TListColumn>&, const std::string&)>;

} // namespace

double PreviewSeconds(const TListRows& Rows, const std::vector<TListColumn>& Columns) {
    QImage Page(685, 443, QImage::Format_RGB32);
    Page.fill(Qt::white);
    // Declared after Page, so that the painter is gone before the image it paints on.
    QPainter Canvas(&Page);
    // The clock starts after the image is made and filled, so the figure is the painting alone.
    const auto Start = std::chrono::steady_clock::now();
    PaintListPreview(Rows, Columns, Canvas, Page.rect());
    return Seconds(Start);
}

int main(int argc, char** argv) {
    // Must be set before the application object is made, which picks the platform then. A platform
    // set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication Application(argc, argv); // fonts for the preview
    TListRows Rows;
    FillRows(Rows);
    const std::vector<TListColumn> Columns = PacketColumns();
    // The process id keeps two runs at the same time out of each other's files.
    const fs::path Dir = fs::temp_directory_path() / ("bench_export_" + std::to_string(getpid()));
    fs::create_directories(Dir);

    const std::pair<const char*, Exporter> Exports[] = {
        {"csv", ExportCsv}, {"html", ExportHtml}, {"xlsx", ExportXlsx}, {"docx", ExportDocx}};
    int Status = 0;
    for (const auto& [Name, Export] : Exports) {
        const std::string File = (Dir / (std::string("list.") + Name)).string();
        // Taken right before the reset, so that the peak starts out near this value and its rise
        // is the export's own.
        const long Before = StatusKib("VmRSS:");
        // If the reset fails, an earlier peak may still count and make the memory figure too high;
        // the run goes on but ends with status 1.
        if (!ResetPeak()) {
            std::fprintf(stderr, "cannot reset the peak resident size\n");
            Status = 1;
        }
        const auto Start = std::chrono::steady_clock::now();
        try {
            Export(Rows, Columns, File);
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "%s: %s\n", Name, Error.what());
            Status = 1;
            // A failed export prints no figures and the next one still runs; what it left on disk
            // goes with the directory.
            continue;
        }
        const double Took = Seconds(Start);
        const long Peak = StatusKib("VmHWM:");
        const double FileMib = static_cast<double>(fs::file_size(File)) / (1024.0 * 1024.0);
        // From 400000 kiB before to a peak of 451200 is 51200 kiB, or 50.0 MiB. The clamp gives 0
        // when the peak lies below the earlier size.
        const double ExtraMib = static_cast<double>(std::max(Peak - Before, 0L)) / 1024.0;
        std::printf("%s_seconds %.3f s\n", Name, Took);
        std::printf("%s_extra_mib %.1f MiB\n", Name, ExtraMib);
        std::printf("%s_file_mib %.1f MiB\n", Name, FileMib);
        std::printf("%s_extra_per_file_size %.3f ratio\n", Name, ExtraMib / FileMib);
        // Removed at once, so that the disk need not hold all the exports together.
        fs::remove(File);
    }
    // Painted after the exports, so that its memory does not enter their figures.
    std::printf("preview_seconds %.3f s\n", PreviewSeconds(Rows, Columns));
    std::printf("export_rows %d rows\n", RowCount);
    fs::remove_all(Dir);
    return Status;
}
