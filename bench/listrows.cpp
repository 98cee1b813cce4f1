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
    TListRows rows;
    std::size_t textBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < RowCount; ++i) {
        const std::string port = std::to_string(1024 + i % 60000);
        const std::string seq = std::to_string(3'000'000'000u + static_cast<unsigned>(i));
        const std::string_view cells[] = {
            "I", "192.168.10.20", "10.0.0.1", "TCP", port, "443", "0", seq, "24", "GET /"};
        rows.AppendRow({});
        for (const std::string_view cell : cells) {
            rows.AppendSubItem(cell);
            textBytes += cell.size();
        }
        rows.SetImageIndex(rows.Count() - 1, i % 2);
    }
    const double appendSeconds = Seconds(start);

    const auto readStart = std::chrono::steady_clock::now();
    std::size_t readBytes = 0;
    for (std::size_t row = 0; row < rows.Count(); ++row) {
        for (std::size_t i = 0; i < rows.SubItemCount(row); ++i) {
            readBytes += rows.SubItem(row, i).size();
        }
    }
    const double readSeconds = Seconds(readStart);
    if (readBytes != textBytes) {
        std::fprintf(stderr, "read back %zu bytes, stored %zu\n", readBytes, textBytes);
        return 1;
    }

    std::printf("listrows_rows %d rows\n", RowCount);
    std::printf("listrows_text_bytes_per_row %.1f bytes\n",
                static_cast<double>(textBytes) / RowCount);
    std::printf("listrows_bytes_per_row %.1f bytes\n",
                static_cast<double>(rows.MemoryBytes()) / RowCount);
    std::printf("listrows_append_rate %.0f rows/s\n", RowCount / appendSeconds);
    std::printf("listrows_read_rate %.0f cells/s\n", RowCount * 10.0 / readSeconds);
    return 0;
}
