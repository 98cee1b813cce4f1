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
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "no child";
    }
    if (child == 0) {
        ::close(pipe[0]);
#ifndef WITHIN_TIME_SANITIZED
        const rlimit memory{1L << 30, 1L << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        const std::string message = MessageOf(Action);
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + Limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{pipe[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            message = "hung";
            break;
        }
        char block[512];
        const ssize_t read = ::read(pipe[0], block, sizeof block);
        if (read <= 0) {
            break;
        }
        message.append(block, static_cast<std::size_t>(read));
    }
    ::close(pipe[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}
