#include "ReplaceFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr mode_t ModeBits = 07777;

// The file that a replacement writes: the name itself, or where its symbolic
// link leads. A link to nowhere is refused as opening it for writing is.
int ResolveTarget(const std::string& FileName, std::string& Target) {
    struct stat info {};
    if (::lstat(FileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        Target = FileName;
        return 0;
    }
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(FileName.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return errno == ENOENT ? EACCES : errno;
    }
    Target = real.get();
    return 0;
}

// The target's status when there is one; the errno of why it may not be
// replaced, or 0.
int Inspect(const std::string& Target, std::optional<struct stat>& Existing) {
    const TOpenedFile file = OpenRegularFile(Target, TOpenFor::Writing);
    if (!file.Valid()) {
        // No file yet: making the new one tells whether its folder is there.
        return file.Error() == ENOENT || file.Error() == ENOTDIR ? 0 : file.Error();
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return errno;
    }
    Existing = info;
    return 0;
}

std::string FolderOf(const std::string& FileName) {
    const std::size_t slash = FileName.rfind('/');
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

std::string RandomLetters() {
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text(8, ' ');
    for (char& letter : text) {
        letter = letters[pick(random)];
    }
    return text;
}

// A new file beside the target, never through a link planted under its name.
TOpenedFile CreateBeside(const std::string& Target, TBesideName Name, mode_t Mode,
                         std::string& NewName) {
    if (Name == TBesideName::Fixed) {
        NewName = Target + ".new";
        TOpenedFile file = CreateNewFile(NewName, Mode);
        if (!file.Valid() && file.Error() == EEXIST && ::unlink(NewName.c_str()) == 0) {
            file = CreateNewFile(NewName, Mode);
        }
        return file;
    }
    const std::string prefix = FolderOf(Target) + ".sniffer-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        NewName = prefix + RandomLetters();
        TOpenedFile file = CreateNewFile(NewName, Mode);
        if (file.Valid() || file.Error() != EEXIST) {
            return file;
        }
    }
    return TOpenedFile::Failed(EEXIST);
}

// Only root may give a file away; anyone else's new file stays their own.
void GiveToOwnerOf(int Fd, const struct stat& Old) {
    if (Old.st_uid == ::geteuid() && Old.st_gid == ::getegid()) {
        return;
    }
    [[maybe_unused]] const int given = ::fchown(Fd, Old.st_uid, Old.st_gid);
}

// Makes the rename itself survive a crash; the new content is in place
// already, so a failure here is not the replacement's.
void SyncFolderOf(const std::string& FileName) {
    const std::string folder = FolderOf(FileName);
    const TOpenedFile directory = TOpenedFile::Opened(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), false);
    if (directory.Valid()) {
        ::fsync(directory.Get());
    }
}

} // namespace

TFileReplacement TFileReplacement::Begin(const std::string& FileName, TBesideName Name) {
    TFileReplacement replacement;
    const auto failed = [&replacement](int Errno) {
        replacement.FNew = TOpenedFile::Failed(Errno);
        return std::move(replacement);
    };
    if (const int refusal = ResolveTarget(FileName, replacement.FTarget); refusal != 0) {
        return failed(refusal);
    }
    std::optional<struct stat> existing;
    if (const int refusal = Inspect(replacement.FTarget, existing); refusal != 0) {
        return failed(refusal);
    }
    const mode_t mode = existing ? existing->st_mode & ModeBits : 0666;
    std::string newName;
    TOpenedFile file = CreateBeside(replacement.FTarget, Name, mode, newName);
    if (!file.Valid()) {
        return failed(file.Error());
    }
    replacement.FNewName = std::move(newName);
    replacement.FNew = std::move(file);
    if (existing) {
        GiveToOwnerOf(replacement.Fd(), *existing);
        // After the owner, which clears set-id bits; and the umask took some.
        if (::fchmod(replacement.Fd(), mode) != 0) {
            const int errorNumber = errno;
            replacement.Discard();
            return failed(errorNumber);
        }
    }
    return replacement;
}

TFileReplacement::TFileReplacement(TFileReplacement&& Other) noexcept
    : FTarget(std::move(Other.FTarget)), FNewName(std::exchange(Other.FNewName, std::string())),
      FNew(std::move(Other.FNew)) {}

TFileReplacement& TFileReplacement::operator=(TFileReplacement&& Other) noexcept {
    if (this != &Other) {
        Discard();
        FTarget = std::move(Other.FTarget);
        FNewName = std::exchange(Other.FNewName, std::string());
        FNew = std::move(Other.FNew);
    }
    return *this;
}

TFileReplacement::~TFileReplacement() {
    Discard();
}

void TFileReplacement::Discard() noexcept {
    FNew.Close();
    if (!FNewName.empty()) {
        ::unlink(FNewName.c_str());
        FNewName.clear();
    }
}

int TFileReplacement::Complete() {
    if (!FNew.Valid()) {
        return EBADF;
    }
    // Without it a crash soon after the rename can leave the name on an empty file.
    const int synced = ::fsync(FNew.Get()) == 0 ? 0 : errno;
    const int closed = FNew.Close();
    if (synced != 0 || closed != 0) {
        Discard();
        return synced != 0 ? synced : closed;
    }
    return 0;
}

int TFileReplacement::PutInPlace() {
    if (FNewName.empty() || FNew.Valid()) {
        return EBADF;
    }
    if (::rename(FNewName.c_str(), FTarget.c_str()) != 0) {
        const int errorNumber = errno;
        Discard();
        return errorNumber;
    }
    FNewName.clear();
    SyncFolderOf(FTarget);
    return 0;
}

int TFileReplacement::Commit() {
    const int completed = Complete();
    return completed != 0 ? completed : PutInPlace();
}
