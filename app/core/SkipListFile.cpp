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
    std::array<char, 64 * 1024> block{};
    for (;;) {
        const ssize_t read = ReadSome(Fd, block.data(), block.size());
        if (read <= 0) {
            return read == 0;
        }
        const auto count = static_cast<std::size_t>(read);
        const void* const nul = std::memchr(block.data(), '\0', count);
        Bytes.append(block.data(), nul ? static_cast<const char*>(nul) - block.data() : count);
        if (nul) {
            return true;
        }
    }
}

// Makes the rename itself survive a crash; the new content is in place already,
// so a failure here is not the save's.
void SyncDirectoryOf(const std::string& FileName) {
    const std::size_t slash = FileName.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : FileName.substr(0, slash + 1);
    const TOpenedFile directory =
        TOpenedFile::Opened(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), false);
    if (directory.Valid()) {
        ::fsync(directory.Get());
    }
}

// The file a save replaces: the name itself, or where its symbolic link leads,
// so that the link stays. Nothing when the link leads nowhere.
std::optional<std::string> SaveTarget(const std::string& FileName) {
    struct stat info {};
    if (::lstat(FileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return FileName;
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(FileName.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return std::nullopt;
    }
    return std::string(real.get());
}

// False when the target cannot be replaced, since it could not be opened for
// writing; else Mode is the mode to keep, none when there is no file yet.
bool ModeToKeep(const std::string& Target, std::optional<mode_t>& Mode) {
    const TOpenedFile existing = OpenRegularFile(Target, TOpenFor::Writing);
    if (!existing.Valid()) {
        return existing.Error() == ENOENT || existing.Error() == ENOTDIR;
    }
    struct stat info {};
    if (::fstat(existing.Get(), &info) != 0) {
        return false;
    }
    Mode = info.st_mode & 07777;
    return true;
}

// A new file beside the target; one left by an interrupted save, or anything
// planted under its name, goes first, and a link there is never followed.
TOpenedFile CreateBeside(const std::string& NewFile, std::optional<mode_t> Mode) {
    TOpenedFile file = CreateNewFile(NewFile, Mode.value_or(0666));
    if (!file.Valid() && file.Error() == EEXIST && ::unlink(NewFile.c_str()) == 0) {
        file = CreateNewFile(NewFile, Mode.value_or(0666));
    }
    // The process's umask must not take from the mode kept.
    if (file.Valid() && Mode && ::fchmod(file.Get(), *Mode) != 0) {
        const int errorNumber = errno;
        ::unlink(NewFile.c_str());
        return TOpenedFile::Failed(errorNumber);
    }
    return file;
}

} // namespace

std::string FormatSkipList(const std::vector<std::string>& Entries) {
    std::string bytes;
    for (const auto& entry : Entries) {
        bytes.append(entry).append("\r\n");
    }
    return bytes;
}

std::vector<std::string> ParseSkipList(std::string_view Bytes) {
    Bytes = Bytes.substr(0, Bytes.find('\0'));
    std::vector<std::string> entries;
    while (!Bytes.empty()) {
        const std::size_t end = std::min(Bytes.find_first_of("\r\n"), Bytes.size());
        entries.emplace_back(Bytes.substr(0, end));
        std::size_t next = end + 1;
        if (end < Bytes.size() && Bytes[end] == '\r' && next < Bytes.size() &&
            Bytes[next] == '\n') {
            ++next;
        }
        Bytes.remove_prefix(std::min(next, Bytes.size()));
    }
    return entries;
}

void SaveSkipList(const std::string& FileName, const std::vector<std::string>& Entries) {
    const Exception cannotCreate("Cannot create file " + FileName);
    const std::optional<std::string> target = SaveTarget(FileName);
    if (!target) {
        throw cannotCreate;
    }
    std::optional<mode_t> mode;
    if (!ModeToKeep(*target, mode)) {
        throw cannotCreate;
    }
    const std::string newFile = *target + ".new";
    TOpenedFile file = CreateBeside(newFile, mode);
    if (!file.Valid()) {
        throw cannotCreate;
    }
    // fsync before the rename: otherwise a crash can leave the name on an empty file.
    const std::string bytes = FormatSkipList(Entries);
    const bool written = WriteAll(file.Get(), bytes) == bytes.size() && ::fsync(file.Get()) == 0;
    if (file.Close() != 0 || !written) {
        ::unlink(newFile.c_str());
        throw Exception("Stream write error");
    }
    if (::rename(newFile.c_str(), target->c_str()) != 0) {
        ::unlink(newFile.c_str());
        throw cannotCreate;
    }
    SyncDirectoryOf(*target);
}

std::optional<std::vector<std::string>> LoadSkipList(const std::string& FileName) {
    const TOpenedFile file = OpenRegularFile(FileName, TOpenFor::Reading);
    if (!file.Valid() && (file.Error() == ENOENT || file.Error() == ENOTDIR)) {
        return std::nullopt;
    }
    std::string bytes;
    if (!file.Valid() || !ReadText(file.Get(), bytes)) {
        throw Exception("Cannot open file " + FileName);
    }
    return ParseSkipList(bytes);
}
