/*
 * Opens files so that only regular ones get through, and carries a failure as an errno value
 * inside the result. Both opening functions pass their descriptor through Checked, which inspects
 * the open file rather than its name, so a name that changes hands in between does not matter.
 * TOpenedFile owns the descriptor until Close, Release or a move gives it up, while the reading
 * and writing helpers work on plain descriptors.
 */
#include "OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Why a file of this kind is not used, or 0 when it is.
int RefusalOf(const struct stat& Info, bool MustBeWritable) {
    if (S_ISDIR(Info.st_mode))
        return EISDIR;
    if (!S_ISREG(Info.st_mode))
        return EACCES;
    // Root may open a read-only file for writing; testing the mode bits refuses a file of mode
    // 0444 for root as well.
    if (MustBeWritable && (Info.st_mode & AnyWrite) == 0)
        return EACCES;
    return 0;
}

// Once the file is known to be regular, reads and writes may wait again.
bool Block(int Fd) {
    const int Flags = ::fcntl(Fd, F_GETFL);
    return Flags >= 0 && ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) == 0;
}

TOpenedFile Checked(int Fd, bool MustBeWritable, bool Created) {
    if (Fd < 0) {
        // A FIFO that nobody reads, or a device without its driver.
        return TOpenedFile::Failed(errno == ENXIO || errno == ENODEV ? EACCES : errno);
    }
    // File owns Fd from here on, so each refusal below also closes it on return.
    TOpenedFile File = TOpenedFile::Opened(Fd, Created);
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0 || !Block(Fd))
        return TOpenedFile::Failed(errno);
    if (const int Refusal = RefusalOf(Info, MustBeWritable); Refusal != 0)
        return TOpenedFile::Failed(Refusal);
    return File;
}

} // namespace

TOpenedFile TOpenedFile::Failed(int Errno) {
    TOpenedFile File;
    File.FError = Errno;
    return File;
}

TOpenedFile TOpenedFile::Opened(int Fd, bool Created) {
    TOpenedFile File;
    File.FFd = Fd;
    File.FCreated = Created;
    return File;
}

TOpenedFile::TOpenedFile(TOpenedFile&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)), FError(Other.FError), FCreated(Other.FCreated) {}

TOpenedFile& TOpenedFile::operator=(TOpenedFile&& Other) noexcept {
    // Without this test a self-move would close the very descriptor it is meant to keep.
    if (this != &Other) {
        Close();
        FFd = std::exchange(Other.FFd, -1);
        FError = Other.FError;
        FCreated = Other.FCreated;
    }
    return *this;
}

TOpenedFile::~TOpenedFile() {
    Close();
}

int TOpenedFile::Release() noexcept {
    return std::exchange(FFd, -1);
}

int TOpenedFile::Close() noexcept {
    if (FFd < 0)
        return 0;
    return CloseFile(std::exchange(FFd, -1));
}

TOpenedFile OpenRegularFile(const std::string& FileName, TOpenFor Purpose) {
    const int Access = Purpose == TOpenFor::Reading ? O_RDONLY : O_WRONLY;
    // O_NONBLOCK keeps the open itself from waiting on a FIFO, before the file's kind can be
    // known.
    TOpenedFile File = Checked(::open(FileName.c_str(), Access | O_NONBLOCK | O_CLOEXEC),
                               Purpose != TOpenFor::Reading, false);
    if (File.Valid() || Purpose != TOpenFor::WritingOrCreating || File.Error() != ENOENT)
        return File;
    // Trying the existing file first and then creating exclusively keeps Created true only for a
    // file made here.
    File = CreateNewFile(FileName, 0666);
    // The name is a link to nowhere, or became taken meanwhile.
    return File.Valid() || File.Error() != EEXIST ? std::move(File) : TOpenedFile::Failed(EACCES);
}

TOpenedFile CreateNewFile(const std::string& FileName, mode_t Mode) {
    const int Fd = ::open(FileName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, Mode);
    // Its mode is the creator's choice, read-only included.
    return Checked(Fd, false, true);
}

ssize_t ReadSome(int Fd, char* Buffer, std::size_t Size) {
    for (;;) {
        const ssize_t Read = ::read(Fd, Buffer, Size);
        if (Read >= 0 || errno != EINTR)
            return Read;
    }
}

std::size_t WriteAll(int Fd, std::string_view Bytes) {
    std::size_t Done = 0;
    // A write may take only part: if 6 of 10 bytes are taken, the next call starts at offset 6
    // with 4 left. A result below Bytes.size() means failure, with the cause in errno.
    while (Done < Bytes.size()) {
        const ssize_t Written = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Written > 0) {
            Done += static_cast<std::size_t>(Written);
            continue;
        }
        if (Written == 0)
            errno = ENOSPC;
        else if (errno == EINTR)
            continue;
        break;
    }
    return Done;
}

int CloseFile(int Fd) {
    // On Linux close has given up the descriptor even when interrupted; a second try could close
    // one that another thread has just opened.
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}
