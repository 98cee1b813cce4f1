#include "SkipListFile.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor it owns.
class Descriptor {
public:
    explicit Descriptor(int Fd) : FFd(Fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    // Closes now, so that the close's failure can be told.
    bool Close() {
        const int Fd = FFd;
        FFd = -1;
        return ::close(Fd) == 0 || errno == EINTR;
    }

private:
    int FFd;
};

bool WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
        if (Written > 0)
            Bytes.remove_prefix(static_cast<std::size_t>(Written));
        else if (Written == 0 || errno != EINTR)
            return false;
    }
    return true;
}

bool ReadAll(int Fd, std::string& Bytes) {
    char Block[64 * 1024];
    for (;;) {
        const ssize_t Read = ::read(Fd, Block, sizeof Block);
        if (Read == 0)
            return true;
        if (Read > 0)
            Bytes.append(Block, static_cast<std::size_t>(Read));
        else if (errno != EINTR)
            return false;
    }
}

// Makes the rename itself survive a crash; the new content is in place already,
// so a failure here is not the save's.
void SyncDirectoryOf(const std::string& FileName) {
    const std::size_t Slash = FileName.rfind('/');
    const std::string Dir = Slash == std::string::npos ? "." : FileName.substr(0, Slash + 1);
    const Descriptor Fd(::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Fd.Valid())
        ::fsync(Fd.Get());
}

} // namespace

std::string FormatSkipList(const std::vector<std::string>& Entries) {
    std::string Bytes;
    for (const auto& Entry : Entries)
        Bytes.append(Entry).append("\r\n");
    return Bytes;
}

std::vector<std::string> ParseSkipList(std::string_view Bytes) {
    Bytes = Bytes.substr(0, Bytes.find('\0'));
    std::vector<std::string> Entries;
    while (!Bytes.empty()) {
        const std::size_t End = std::min(Bytes.find_first_of("\r\n"), Bytes.size());
        Entries.emplace_back(Bytes.substr(0, End));
        std::size_t Next = End + 1;
        if (End < Bytes.size() && Bytes[End] == '\r' && Next < Bytes.size() && Bytes[Next] == '\n')
            ++Next;
        Bytes.remove_prefix(std::min(Next, Bytes.size()));
    }
    return Entries;
}

void SaveSkipList(const std::string& FileName, const std::vector<std::string>& Entries) {
    const std::string NewFile = FileName + ".new";
    Descriptor Fd(::open(NewFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!Fd.Valid())
        throw Exception("Cannot create file " + FileName);
    // fsync before the rename: otherwise a crash can leave the name on an empty file.
    const bool Written = WriteAll(Fd.Get(), FormatSkipList(Entries)) && ::fsync(Fd.Get()) == 0;
    if (!Fd.Close() || !Written) {
        ::unlink(NewFile.c_str());
        throw Exception("Stream write error");
    }
    if (::rename(NewFile.c_str(), FileName.c_str()) != 0) {
        ::unlink(NewFile.c_str());
        throw Exception("Cannot create file " + FileName);
    }
    SyncDirectoryOf(FileName);
}

std::optional<std::vector<std::string>> LoadSkipList(const std::string& FileName) {
    const Descriptor Fd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (!Fd.Valid() && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    struct stat Info {};
    std::string Bytes;
    if (!Fd.Valid() || ::fstat(Fd.Get(), &Info) != 0 || S_ISDIR(Info.st_mode) ||
        !ReadAll(Fd.Get(), Bytes))
        throw Exception("Cannot open file " + FileName);
    return ParseSkipList(Bytes);
}
