#include "SkipListFile.h"

#include "Errors.h"
#include "OpenFile.h"
#include "ReplaceFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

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
    // The list is the program's own: a file left by an interrupted save is too.
    TFileReplacement file = TFileReplacement::Begin(FileName, TBesideName::Fixed);
    if (!file.Valid()) {
        throw cannotCreate;
    }
    const std::string bytes = FormatSkipList(Entries);
    if (WriteAll(file.Fd(), bytes) < bytes.size() || file.Complete() != 0) {
        throw Exception("Stream write error");
    }
    if (file.PutInPlace() != 0) {
        throw cannotCreate;
    }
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
