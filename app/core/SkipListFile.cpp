#include "SkipListFile.h"

#include "Errors.h"
#include "OpenFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to the first NUL: nothing after it counts, however much follows.
bool ReadText(int Fd, std::string& Bytes) {
    std::array<char, 64 * 1024> Block{};
    for (;;) {
        const ssize_t Read = ReadSome(Fd, Block.data(), Block.size());
        if (Read <= 0)
            return Read == 0;
        const auto Count = static_cast<std::size_t>(Read);
        const void* const Nul = std::memchr(Block.data(), '\0', Count);
        Bytes.append(Block.data(), Nul ? static_cast<const char*>(Nul) - Block.data() : Count);
        if (Nul)
            return true;
    }
}

// Makes the rename itself survive a crash; the new content is in place already,
// so a failure here is not the save's.
void SyncDirectoryOf(const std::string& FileName) {
    const std::size_t Slash = FileName.rfind('/');
    const std::string Dir = Slash == std::string::npos ? "." : FileName.substr(0, Slash + 1);
    const TOpenedFile Directory =
        TOpenedFile::Opened(::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), false);
    if (Directory.Valid())
        ::fsync(Directory.Get());
}

// The file a save replaces: the name itself, or where its symbolic link leads,
// so that the link stays. Nothing when the link leads nowhere.
std::optional<std::string> SaveTarget(const std::string& FileName) {
    struct stat Info {};
    if (::lstat(FileName.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
        return FileName;
    const std::unique_ptr<char, decltype(&std::free)> Real(::realpath(FileName.c_str(), nullptr),
                                                           &std::free);
    if (!Real)
        return std::nullopt;
    return std::string(Real.get());
}

// False when the target cannot be replaced, since it could not be opened for
// writing; else Mode is the mode to keep, none when there is no file yet.
bool ModeToKeep(const std::string& Target, std::optional<mode_t>& Mode) {
    const TOpenedFile Existing = OpenRegularFile(Target, TOpenFor::Writing);
    if (!Existing.Valid())
        return Existing.Error() == ENOENT || Existing.Error() == ENOTDIR;
    struct stat Info {};
    if (::fstat(Existing.Get(), &Info) != 0)
        return false;
    Mode = Info.st_mode & 07777;
    return true;
}

// A new file beside the target; one left by an interrupted save, or anything
// planted under its name, goes first, and a link there is never followed.
TOpenedFile CreateBeside(const std::string& NewFile, std::optional<mode_t> Mode) {
    TOpenedFile File = CreateNewFile(NewFile, Mode.value_or(0666));
    if (!File.Valid() && File.Error() == EEXIST && ::unlink(NewFile.c_str()) == 0)
        File = CreateNewFile(NewFile, Mode.value_or(0666));
    // The process's umask must not take from the mode kept.
    if (File.Valid() && Mode && ::fchmod(File.Get(), *Mode) != 0) {
        const int Errno = errno;
        ::unlink(NewFile.c_str());
        return TOpenedFile::Failed(Errno);
    }
    return File;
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
    const Exception CannotCreate("Cannot create file " + FileName);
    const std::optional<std::string> Target = SaveTarget(FileName);
    if (!Target)
        throw CannotCreate;
    std::optional<mode_t> Mode;
    if (!ModeToKeep(*Target, Mode))
        throw CannotCreate;
    const std::string NewFile = *Target + ".new";
    TOpenedFile File = CreateBeside(NewFile, Mode);
    if (!File.Valid())
        throw CannotCreate;
    // fsync before the rename: otherwise a crash can leave the name on an empty file.
    const std::string Bytes = FormatSkipList(Entries);
    const bool Written = WriteAll(File.Get(), Bytes) == Bytes.size() && ::fsync(File.Get()) == 0;
    if (File.Close() != 0 || !Written) {
        ::unlink(NewFile.c_str());
        throw Exception("Stream write error");
    }
    if (::rename(NewFile.c_str(), Target->c_str()) != 0) {
        ::unlink(NewFile.c_str());
        throw CannotCreate;
    }
    SyncDirectoryOf(*Target);
}

std::optional<std::vector<std::string>> LoadSkipList(const std::string& FileName) {
    const TOpenedFile File = OpenRegularFile(FileName, TOpenFor::Reading);
    if (!File.Valid() && (File.Error() == ENOENT || File.Error() == ENOTDIR))
        return std::nullopt;
    std::string Bytes;
    if (!File.Valid() || !ReadText(File.Get(), Bytes))
        throw Exception("Cannot open file " + FileName);
    return ParseSkipList(Bytes);
}
