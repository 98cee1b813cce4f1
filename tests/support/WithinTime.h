// Runs an action that may hang or eat memory in a child process of its own,
// so that the test can give it a time limit and go on whatever it does.
#pragma once

#include "ErrorMessage.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define WITHIN_TIME_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WITHIN_TIME_SANITIZED 1
#endif
#endif

// The message the action raises ("no error" when none), or "hung" when it has
// not ended within Limit. The child's memory is limited outside the sanitizers,
// which need theirs unbounded, so that an endless read ends soon.
template <typename F>
std::string MessageWithin(std::chrono::milliseconds Limit, F Action) {
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return "no pipe";
    const pid_t Child = ::fork();
    if (Child < 0)
        return "no child";
    if (Child == 0) {
        ::close(Pipe[0]);
#ifndef WITHIN_TIME_SANITIZED
        const rlimit Memory{1L << 30, 1L << 30};
        ::setrlimit(RLIMIT_AS, &Memory);
#endif
        const std::string Message = MessageOf(Action);
        [[maybe_unused]] const ssize_t Written = ::write(Pipe[1], Message.data(), Message.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Message;
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    for (;;) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        pollfd Ready{Pipe[0], POLLIN, 0};
        if (Left.count() <= 0 || ::poll(&Ready, 1, static_cast<int>(Left.count())) <= 0) {
            Message = "hung";
            break;
        }
        char Block[512];
        const ssize_t Read = ::read(Pipe[0], Block, sizeof Block);
        if (Read <= 0)
            break;
        Message.append(Block, static_cast<std::size_t>(Read));
    }
    ::close(Pipe[0]);
    ::kill(Child, SIGKILL);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Message;
}
