// Memory and speed of the packet list's row storage: a million rows of eleven
// cells with texts like a capture's.
#include "TListRows.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int RowCount = 1'000'000;

double Seconds(std::chrono::steady_clock::time_point Since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

} // namespace

int main() {
    TListRows Rows;
    std::size_t TextBytes = 0;
    const auto Start = std::chrono::steady_clock::now();
    for (int I = 0; I < RowCount; ++I) {
        // Ports cycle through 1024 to 61023, so the texts have four or five digits; row 60000
        // starts again at 1024.
        const std::string Port = std::to_string(1024 + I % 60000);
        // Starting at 3,000,000,000 gives each row a ten-digit text. The sum needs unsigned: it
        // exceeds a 32-bit int but ends at 3,000,999,999, below the unsigned limit.
        const std::string Seq = std::to_string(3'000'000'000u + static_cast<unsigned>(I));
        // Ten cells, which with the row's own empty text make eleven. The views into Port and Seq
        // hold until this iteration ends.
        const std::string_view Cells[] = {
            "I", "192.168.10.20", "10.0.0.1", "TCP", Port, "443", "0", Seq, "24", "GET /"};
        Rows.AppendRow({});
        for (const std::string_view Cell : Cells) {
            Rows.AppendSubItem(Cell);
            TextBytes += Cell.size();
        }
        Rows.SetImageIndex(Rows.Count() - 1, I % 2);
    }
    const double AppendSeconds = Seconds(Start);

    const auto ReadStart = std::chrono::steady_clock::now();
    // Summing the sizes gives the timed loop a result that is used, and checks the storage against
    // what was appended.
    std::size_t ReadBytes = 0;
    for (std::size_t Row = 0; Row < Rows.Count(); ++Row) {
        for (std::size_t I = 0; I < Rows.SubItemCount(Row); ++I) {
            ReadBytes += Rows.SubItem(Row, I).size();
        }
    }
    const double ReadSeconds = Seconds(ReadStart);
    if (ReadBytes != TextBytes) {
        std::fprintf(stderr, "read back %zu bytes, stored %zu\n", ReadBytes, TextBytes);
        return 1;
    }

    std::printf("listrows_rows %d rows\n", RowCount);
    std::printf("listrows_text_bytes_per_row %.1f bytes\n",
                static_cast<double>(TextBytes) / RowCount);
    std::printf("listrows_bytes_per_row %.1f bytes\n",
                static_cast<double>(Rows.MemoryBytes()) / RowCount);
    std::printf("listrows_append_rate %.0f rows/s\n", RowCount / AppendSeconds);
    // The 10.0 is the number of entries in Cells and must change with it.
    std::printf("listrows_read_rate %.0f cells/s\n", RowCount * 10.0 / ReadSeconds);
    return 0;
}
