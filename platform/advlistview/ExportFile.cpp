#include "ExportFile.h"

#include "ListErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TExportFile::~TExportFile() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

int TExportFile::Create(const std::string& FileName) {
    FFd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) {
        return errno;
    }
    FBuffer.reserve(BufferSize);
    return 0;
}

void TExportFile::Write(std::string_view Data) {
    if (FBuffer.size() + Data.size() > BufferSize) {
        Flush();
    }
    FBuffer += Data;
}

void TExportFile::Close() {
    Flush();
    const int Fd = FFd;
    FFd = -1;
    if (::close(Fd) != 0) {
        RaiseIoError(IoErrorCode(errno));
    }
}

void TExportFile::Flush() {
    std::string_view Left = FBuffer;
    while (!Left.empty()) {
        const ssize_t Written = ::write(FFd, Left.data(), Left.size());
        if (Written < 0 && errno == EINTR) {
            continue;
        }
        if (Written <= 0) {
            RaiseIoError(IoErrorCode(Written < 0 ? errno : ENOSPC));
        }
        Left.remove_prefix(static_cast<std::size_t>(Written));
    }
    FBuffer.clear();
}
