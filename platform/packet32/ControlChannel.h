// The capture helper's control channel: one socket between the library and
// the helper, carrying short text lines each way.
//
//   helper -> library  "ready"                once the adapter is open
//                      "failed KIND TEXT"     the open or the capture failed
//                                             (KIND: denied, nodevice, other);
//                                             the helper then exits
//   library -> helper  "promiscuous"          answered by "ok" or "failed ..."
//                      "capture"              frames begin to flow, unanswered
//
// Frames go the other way on a pipe of their own, as a pcap stream.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace control {

inline constexpr std::string_view Ready = "ready";
inline constexpr std::string_view Ok = "ok";
inline constexpr std::string_view Failed = "failed";
inline constexpr std::string_view Promiscuous = "promiscuous";
inline constexpr std::string_view Capture = "capture";

inline constexpr std::string_view Denied = "denied";
inline constexpr std::string_view NoDevice = "nodevice";
inline constexpr std::string_view Other = "other";

// A line longer than this is cut.
inline constexpr size_t MaxLine = 512;

// Sends Line and its line end; false when the other side is gone. Never
// raises SIGPIPE.
bool SendLine(int Socket, std::string_view Line);

// Reads whole lines from a socket, keeping what follows the latest one.
class TLineReader {
public:
    explicit TLineReader(int Socket) : FSocket(Socket) {}

    // The next line without its end; nullopt once the other side has closed
    // (see Closed), or when Timeout (nullopt: no limit) passed without one.
    std::optional<std::string> ReadLine(std::optional<std::chrono::milliseconds> Timeout);
    bool Closed() const { return FClosed && FPending.find('\n') == std::string::npos; }

private:
    int FSocket;
    std::string FPending;
    bool FClosed = false;
};

// "failed KIND TEXT", split.
struct TFailure {
    std::string Kind;
    std::string Text;
};
std::string FailureLine(std::string_view Kind, std::string_view Text);
std::optional<TFailure> ParseFailure(std::string_view Line);

} // namespace control
