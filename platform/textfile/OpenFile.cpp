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
    if (S_ISDIR(Info.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(Info.st_mode)) {
        return EACCES;
    }
    if (MustBeWritable && (Info.st_mode & AnyWrite) == 0) {
        return EACCES;
    }
    return 0;
}

// Once the file is known to be regular, reads and writes may wait again.
bool Block(int Fd) {
    const int flags = ::fcntl(Fd, F_GETFL);
    return flags >= 0 && ::fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

TOpenedFile Checked(int Fd, bool MustBeWritable, bool Created) {
    if (Fd < 0) {
        // A FIFO that nobody reads, or a device without its driver.
        return TOpenedFile::Failed(errno == ENXIO || errno == ENODEV ? EACCES : errno);
    }
    TOpenedFile file = TOpenedFile::Opened(Fd, Created);
    struct stat info {};
    if (::fstat(Fd, &info) != 0 || !Block(Fd)) {
        return TOpenedFile::Failed(errno);
    }
    if (const int refusal = RefusalOf(info, MustBeWritable); refusal != 0) {
        return TOpenedFile::Failed(refusal);
    }
    return file;
}

} // namespace

TOpenedFile TOpenedFile::Failed(int Errno) {
    TOpenedFile file;
    file.FError = Errno;
    return file;
}

TOpenedFile TOpenedFile::Opened(int Fd, bool Created) {
    TOpenedFile file;
    file.FFd = Fd;
    file.FCreated = Created;
    return file;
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
    if (FFd < 0) {
        return 0;
    }
    return CloseFile(std::exchange(FFd, -1));
}

TOpenedFile OpenRegularFile(const std::string& FileName, TOpenFor Purpose) {
    const int access = Purpose == TOpenFor::Reading ? O_RDONLY : O_WRONLY;
    TOpenedFile file = Checked(::open(FileName.c_str(), access | O_NONBLOCK | O_CLOEXEC),
                               Purpose != TOpenFor::Reading, false);
    if (file.Valid() || Purpose != TOpenFor::WritingOrCreating || file.Error() != ENOENT) {
        return file;
    }
    file = CreateNewFile(FileName, 0666);
    // The name is a link to nowhere, or became taken meanwhile.
    return file.Valid() || file.Error() != EEXIST ? std::move(file) : TOpenedFile::Failed(EACCES);
}

TOpenedFile CreateNewFile(const std::string& FileName, mode_t Mode) {
    const int fd = ::open(FileName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, Mode);
    // Its mode is the creator's choice, read-only included.
    return Checked(fd, false, true);
}

ssize_t ReadSome(int Fd, char* Buffer, std::size_t Size) {
    for (;;) {
        const ssize_t read = ::read(Fd, Buffer, Size);
        if (read >= 0 || errno != EINTR) {
            return read;
        }
    }
}

std::size_t WriteAll(int Fd, std::string_view Bytes) {
    std::size_t done = 0;
    while (done < Bytes.size()) {
        const ssize_t written = ::write(Fd, Bytes.data() + done, Bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) {
            errno = ENOSPC;
        } else if (errno == EINTR) {
            continue;
        }
        break;
    }
    return done;
}

int CloseFile(int Fd) {
    // On Linux close has given up the descriptor even when interrupted; a second try could close
    // one that another thread has just opened.
    return ::close(Fd) == 0 || errno == EINTR ? 0 : errno;
}
