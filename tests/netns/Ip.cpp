#include "Ip.h"

#include "Processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

} // namespace

TIpResult RunTool(const std::vector<std::string>& Words) {
    std::vector<std::string> words = Words;
    const std::vector<char*> argv = ArgumentPointers(words);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    TFd readEnd{fds[0]};
    TFd writeEnd{fds[1]};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Fd, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return {};
    }
    close(writeEnd.Fd);
    writeEnd.Fd = -1;

    TIpResult result;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(readEnd.Fd, chunk, sizeof chunk)) > 0) {
        result.Output.append(chunk, static_cast<size_t>(n));
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.Status = WEXITSTATUS(status);
    }
    return result;
}

TIpResult Ip(const std::vector<std::string>& Args) {
    std::vector<std::string> words{"ip"};
    words.insert(words.end(), Args.begin(), Args.end());
    return RunTool(words);
}

std::string IpOrThrow(const std::vector<std::string>& Args) {
    TIpResult result = Ip(Args);
    if (result.Status != 0) {
        std::string command = "ip";
        for (const std::string& a : Args) {
            command += " " + a;
        }
        throw std::runtime_error(command + " failed: " + result.Output);
    }
    return result.Output;
}
