#include "ExportTarget.h"

#include "Errors.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

std::string ReasonOf(int Errno) {
    return InOutErrorMessage(InOutErrorCode(Errno));
}

// Copies all of From into To; false with errno set when that fails.
bool CopyAll(int From, int To) {
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const ssize_t read = ReadSome(From, block.data(), block.size());
        if (read <= 0) {
            return read == 0;
        }
        const std::string_view bytes(block.data(), static_cast<std::size_t>(read));
        if (WriteAll(To, bytes) < bytes.size()) {
            return false;
        }
    }
}

} // namespace

TExportTarget::TExportTarget(std::string FileName)
    : FFileName(std::move(FileName)),
      FTarget(TFileReplacement::Begin(FFileName, TBesideName::Unique)) {
    if (!FTarget.Valid()) {
        Raise(ReasonOf(FTarget.Error()));
    }
    std::string pattern = std::filesystem::temp_directory_path() / "sniffer-export.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Raise(ReasonOf(errno));
    }
    FScratchDir = pattern;
    FScratchName = FScratchDir + "/export";
}

TExportTarget::~TExportTarget() {
    std::error_code ignored;
    if (!FScratchDir.empty()) {
        std::filesystem::remove_all(FScratchDir, ignored);
    }
}

void TExportTarget::Commit() {
    const TOpenedFile scratch = OpenRegularFile(FScratchName, TOpenFor::Reading);
    if (!scratch.Valid()) {
        Raise(ReasonOf(scratch.Error()));
    }
    if (!CopyAll(scratch.Get(), FTarget.Fd())) {
        Raise(ReasonOf(errno));
    }
    if (const int errorNumber = FTarget.Commit(); errorNumber != 0) {
        Raise(ReasonOf(errorNumber));
    }
}

void TExportTarget::Raise(const std::string& Reason) const {
    throw Exception("Cannot write " + FFileName + ": " + Reason);
}
