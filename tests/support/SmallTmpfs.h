// A tiny tmpfs, mounted in a private mount namespace of the calling thread,
// for tests that need a file system that fills up. Needs root.
#pragma once

#include <QTemporaryDir>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallTmpfs {
public:
    // Mounts a tmpfs of Bytes bytes (rounded up to whole pages) on a fresh directory.
    explicit SmallTmpfs(std::size_t Bytes) {
        if (::geteuid() != 0) {
            FWhyNot = "mounting a tmpfs needs root";
            return;
        }
        if (!EnterPrivateNamespace()) {
            FWhyNot = "cannot make a private mount namespace";
            return;
        }
        const std::string options = "size=" + std::to_string(Bytes) + ",mode=0755";
        if (::mount("tmpfs", Path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
            FWhyNot = "cannot mount a tmpfs";
            return;
        }
        FMounted = true;
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    ~SmallTmpfs() {
        if (FMounted) {
            ::umount2(Path().c_str(), MNT_DETACH);
        }
    }

    bool Mounted() const { return FMounted; }
    // Takes up every free byte with a file of its own, so that the next write
    // anywhere on it fails with a full disk.
    bool Fill() const {
        const std::string filler = Path() + "/.filler";
        std::FILE* file = std::fopen(filler.c_str(), "wb");
        if (file == nullptr) {
            return false;
        }
        std::setvbuf(file, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file) == block.size()) {
        }
        std::fwrite(block.data(), 1, 1, file);
        std::fclose(file);
        return true;
    }
    // Nothing can be created or changed on it from then on, not even by root.
    bool MakeReadOnly() const {
        return ::mount(nullptr, Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Why it could not be mounted, for the test's skip message.
    const std::string& WhyNot() const { return FWhyNot; }
    std::string Path() const { return FDir.path().toStdString(); }

private:
    // Once per process: later mounts stay in this thread's own namespace and
    // never reach the host's.
    static bool EnterPrivateNamespace() {
        static const bool entered =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return entered;
    }

    QTemporaryDir FDir;
    bool FMounted = false;
    std::string FWhyNot;
};
