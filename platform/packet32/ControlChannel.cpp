/*
 * Turns a stream socket into an exchange of bounded text lines, and packs failures into such a
 * line and back. SendLine lets no line break inside a message through, so that ReadLine on the
 * other side can cut the stream at each '\n'. Bytes beyond the current line stay in FPending for
 * the next call, so one socket needs one lasting reader.
 */
#include "ControlChannel.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace control {

bool SendLine(int Socket, std::string_view Line) {
    // Cut first, then ended: 600 characters go out as 512 and a '\n', 513 bytes.
    std::string message(Line.substr(0, MaxLine));
    std::replace(message.begin(), message.end(), '\n', ' ');
    message += '\n';
    size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = send(Socket, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> TLineReader::ReadLine(std::optional<std::chrono::milliseconds> Timeout) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + Timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        // Searched before the socket is touched, so lines already received are still handed out
        // after the other side has closed.
        if (const size_t end = FPending.find('\n'); end != std::string::npos) {
            std::string line = FPending.substr(0, std::min(end, MaxLine));
            FPending.erase(0, end + 1);
            return line;
        }
        if (FClosed) {
            return std::nullopt;
        }
        int wait = -1;
        if (Timeout) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - steady_clock::now());
            // A negative wait would mean no limit to poll, so a passed deadline becomes 0.
            wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd ready{FSocket, POLLIN, 0};
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled == 0) {
            return std::nullopt;
        }
        char buffer[MaxLine];
        const ssize_t n = polled < 0 ? -1 : recv(FSocket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Checked before appending, so with 512 bytes a read FPending stays within 2048 + 512 =
        // 2560 bytes.
        if (n <= 0 || FPending.size() > 4 * MaxLine) {
            FClosed = true; // gone, or not speaking in lines
            continue;
        }
        FPending.append(buffer, static_cast<size_t>(n));
    }
}

std::string FailureLine(std::string_view Kind, std::string_view Text) {
    std::string line(Failed);
    line += ' ';
    line += Kind;
    line += ' ';
    line += Text;
    return line;
}

std::optional<TFailure> ParseFailure(std::string_view Line) {
    // "failed denied no access" gives the kind "denied" and the text "no access"; "failed denied"
    // gives an empty text, and a bare "failed" is no failure line.
    if (!Line.starts_with(Failed) || Line.size() <= Failed.size() || Line[Failed.size()] != ' ') {
        return std::nullopt;
    }
    Line.remove_prefix(Failed.size() + 1);
    const size_t space = Line.find(' ');
    TFailure failure;
    failure.Kind = std::string(Line.substr(0, space));
    failure.Text =
        space == std::string_view::npos ? std::string() : std::string(Line.substr(space + 1));
    return failure;
}

} // namespace control
