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
    std::array<char, 64 * 1024> Block{};
    for (;;) {
        const ssize_t Read = ReadSome(From, Block.data(), Block.size());
        if (Read <= 0)
            return Read == 0;
        const std::string_view Bytes(Block.data(), static_cast<std::size_t>(Read));
        if (WriteAll(To, Bytes) < Bytes.size())
            return false;
    }
}

} // namespace

TExportTarget::TExportTarget(std::string FileName)
    : FFileName(std::move(FileName)),
      FTarget(OpenRegularFile(FFileName, TOpenFor::WritingOrCreating)) {
    if (!FTarget.Valid())
        Raise(ReasonOf(FTarget.Error()));
    std::string Pattern = std::filesystem::temp_directory_path() / "sniffer-export.XXXXXX";
    if (::mkdtemp(Pattern.data()) == nullptr) {
        const int Errno = errno;
        if (FTarget.Created())
            ::unlink(FFileName.c_str());
        Raise(ReasonOf(Errno));
    }
    FScratchDir = Pattern;
    FScratchName = FScratchDir + "/export";
}

TExportTarget::~TExportTarget() {
    std::error_code Ignored;
    if (!FScratchDir.empty())
        std::filesystem::remove_all(FScratchDir, Ignored);
    if (FTarget.Created() && !FCommitted)
        ::unlink(FFileName.c_str());
}

void TExportTarget::Commit() {
    const TOpenedFile Scratch = OpenRegularFile(FScratchName, TOpenFor::Reading);
    if (!Scratch.Valid())
        Raise(ReasonOf(Scratch.Error()));
    FCommitted = true;
    if (::ftruncate(FTarget.Get(), 0) != 0 || !CopyAll(Scratch.Get(), FTarget.Get()))
        Raise(ReasonOf(errno));
    if (const int Errno = FTarget.Close(); Errno != 0)
        Raise(ReasonOf(Errno));
}

void TExportTarget::Raise(const std::string& Reason) const {
    throw Exception("Cannot write " + FFileName + ": " + Reason);
}
