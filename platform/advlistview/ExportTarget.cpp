#include "ExportTarget.h"

#include "Errors.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unistd.h>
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
      FTarget(OpenRegularFile(FFileName, TOpenFor::WritingOrCreating)) {
    if (!FTarget.Valid()) {
        Raise(ReasonOf(FTarget.Error()));
    }
    std::string pattern = std::filesystem::temp_directory_path() / "sniffer-export.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int errorNumber = errno;
        if (FTarget.Created()) {
            ::unlink(FFileName.c_str());
        }
        Raise(ReasonOf(errorNumber));
    }
    FScratchDir = pattern;
    FScratchName = FScratchDir + "/export";
}

TExportTarget::~TExportTarget() {
    std::error_code ignored;
    if (!FScratchDir.empty()) {
        std::filesystem::remove_all(FScratchDir, ignored);
    }
    if (FTarget.Created() && !FCommitted) {
        ::unlink(FFileName.c_str());
    }
}

void TExportTarget::Commit() {
    const TOpenedFile scratch = OpenRegularFile(FScratchName, TOpenFor::Reading);
    if (!scratch.Valid()) {
        Raise(ReasonOf(scratch.Error()));
    }
    FCommitted = true;
    if (::ftruncate(FTarget.Get(), 0) != 0 || !CopyAll(scratch.Get(), FTarget.Get())) {
        Raise(ReasonOf(errno));
    }
    if (const int errorNumber = FTarget.Close(); errorNumber != 0) {
        Raise(ReasonOf(errorNumber));
    }
}

void TExportTarget::Raise(const std::string& Reason) const {
    throw Exception("Cannot write " + FFileName + ": " + Reason);
}
