/*
 * Moves the calling thread between network namespaces with setns and writes kernel network
 * settings. Since setns acts on one thread, an object has to be destroyed on the thread that made
 * it.
 */
#include "Namespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace {

std::runtime_error SystemError(const std::string& What) {
    return std::runtime_error(What + ": " + std::strerror(errno));
}

} // namespace

TEnterNamespace::TEnterNamespace(const std::string& Name) {
    // Opened before the switch, as the way back. thread-self is needed because /proc/self stands
    // for the main thread.
    FOriginal = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (FOriginal < 0) {
        throw SystemError("cannot open this thread's network namespace");
    }
    const std::string path = "/run/netns/" + Name;
    const int target = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (target < 0 || setns(target, CLONE_NEWNET) != 0) {
        const std::runtime_error error = SystemError("cannot enter " + path);
        if (target >= 0) {
            close(target);
        }
        close(FOriginal);
        throw error;
    }
    close(target);
}

TEnterNamespace::~TEnterNamespace() {
    setns(FOriginal, CLONE_NEWNET);
    close(FOriginal);
}

void SetNetSysctl(const std::string& Path, const std::string& Value) {
    std::ofstream file("/proc/sys/net/" + Path);
    file << Value;
    // The buffered value reaches the kernel at close, so a refusal shows only after it.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot set /proc/sys/net/" + Path);
    }
}
