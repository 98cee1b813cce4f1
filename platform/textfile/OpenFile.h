// Opening a file by name so that what lies under the name cannot hold the
// window up or mislead it: a FIFO, a device, a socket, a directory or a link
// that leads nowhere is refused instead of being waited on or read without end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

// A descriptor of an open file, closed with the object; or the errno of why
// there is none.
class TOpenedFile {
public:
    TOpenedFile() = default;
    static TOpenedFile Failed(int Errno);
    static TOpenedFile Opened(int Fd, bool Created);
    TOpenedFile(TOpenedFile&& Other) noexcept;
    TOpenedFile& operator=(TOpenedFile&& Other) noexcept;
    TOpenedFile(const TOpenedFile&) = delete;
    TOpenedFile& operator=(const TOpenedFile&) = delete;
    ~TOpenedFile();

    bool Valid() const noexcept { return FFd >= 0; }
    int Get() const noexcept { return FFd; }
    // Why the open failed.
    int Error() const noexcept { return FError; }
    // Whether the open made the file.
    bool Created() const noexcept { return FCreated; }
    // Gives the descriptor up to the caller.
    int Release() noexcept;
    // Closes now, so that the close's failure can be told: 0 or its errno.
    int Close() noexcept;

private:
    int FFd = -1;
    int FError = 0;
    bool FCreated = false;
};

enum class TOpenFor {
    Reading,
    // An existing file, left as it is.
    Writing,
    // An existing file, left as it is, or a new one when the name is free.
    WritingOrCreating,
};

// Opens the file by name without blocking and keeps it only when it is a
// regular file; the descriptor then blocks as usual. A directory fails with
// EISDIR, any other kind of file with EACCES. For writing, a file without any
// write permission is read-only and fails with EACCES, also for root; a new
// file is never made through a symbolic link.
TOpenedFile OpenRegularFile(const std::string& FileName, TOpenFor Purpose);

// Creates the file, failing when the name is taken, even by a symbolic link.
TOpenedFile CreateNewFile(const std::string& FileName, mode_t Mode);

// Reads what is there, up to Size bytes, as read() does but going on after a
// signal.
ssize_t ReadSome(int Fd, char* Buffer, std::size_t Size);

// Writes all of Bytes, going on after a signal; returns how many bytes went
// out, fewer than all with errno set (ENOSPC when the file took no more).
std::size_t WriteAll(int Fd, std::string_view Bytes);

// Closes Fd: 0, or the errno of a close that failed. Interrupted, it has
// closed all the same.
int CloseFile(int Fd);
