// Files that are not what they seem, made under a name: a FIFO, a link to a
// device that reads without end, a directory, a link to nowhere, a read-only
// file. And what lies under a name, to show that nothing was replaced.
#pragma once

#include "FileBytes.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

enum class TSpecial { Fifo, DevZero, Directory, DanglingLink, ReadOnly };

struct TSpecialCase {
    TSpecial Kind;
    const char* Name;
};

inline const std::vector<TSpecialCase> SpecialCases = {
    {TSpecial::Fifo, "a FIFO"},
    {TSpecial::DevZero, "a link to /dev/zero"},
    {TSpecial::Directory, "a directory"},
    {TSpecial::DanglingLink, "a link to nowhere"},
    {TSpecial::ReadOnly, "a read-only file"},
};

inline constexpr const char* ReadOnlyContent = "kept\r\n";

inline void MakeSpecial(TSpecial Kind, const std::string& FileName) {
    namespace fs = std::filesystem;
    switch (Kind) {
    case TSpecial::Fifo:
        ::mkfifo(FileName.c_str(), 0644);
        break;
    case TSpecial::DevZero:
        fs::create_symlink("/dev/zero", FileName);
        break;
    case TSpecial::Directory:
        fs::create_directory(FileName);
        break;
    case TSpecial::DanglingLink:
        fs::create_symlink(FileName + ".nowhere", FileName);
        break;
    case TSpecial::ReadOnly:
        PutBytes(FileName, ReadOnlyContent);
        ::chmod(FileName.c_str(), 0444);
        break;
    }
}

// What lies under the name, as a text: its kind, mode, link target, content,
// and the names beside it.
inline std::string WhatIsAt(const std::string& FileName) {
    namespace fs = std::filesystem;
    struct stat info {};
    if (::lstat(FileName.c_str(), &info) != 0) {
        return "nothing";
    }
    std::string text = std::to_string(info.st_mode);
    if (S_ISLNK(info.st_mode)) {
        text += " -> " + fs::read_symlink(FileName).string();
    } else if (S_ISREG(info.st_mode)) {
        text += " " + GetBytes(FileName);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(FileName).parent_path())) {
        text += " | " + entry.path().filename().string();
    }
    return text;
}
