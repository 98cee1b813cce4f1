#include "CaptureHelperProcess.h"

#include "LastError.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr char HelperName[] = "sniffer-capture";
// Opening an adapter takes the helper a few milliseconds; this only keeps a
// helper that hangs from hanging the window.
constexpr auto AnswerTimeout = 10s;
constexpr int StreamPipeSize = 1024 * 1024;

// The helper is installed next to the program.
std::string HelperPath() {
    std::array<char, PATH_MAX> self{};
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string path = n > 0 ? std::string(self.data(), static_cast<size_t>(n)) : std::string();
    // "/opt/app/viewer" becomes "/opt/app/". If the link could not be read the path is empty, and
    // npos + 1 wraps to 0, a valid start for erase.
    path.erase(path.find_last_of('/') + 1);
    return path + HelperName;
}

std::string PermissionText(const std::string& Path) {
    return "permission denied: the capture helper " + Path +
           " needs the CAP_NET_RAW capability; as root, run: chmod 0700 " + Path +
           " && setcap cap_net_raw=ep " + Path;
}

// Takes the raw status from waitpid, so Reap must have run first: on Linux a raw 256 reads as exit
// status 1, a raw 9 as killed by signal 9.
std::string ExitText(int Status) {
    if (WIFSIGNALED(Status)) {
        return "the capture helper stopped: killed by signal " + std::to_string(WTERMSIG(Status)) +
               " (" + strsignal(WTERMSIG(Status)) + ")";
    }
    return "the capture helper stopped with exit status " + std::to_string(WEXITSTATUS(Status));
}

struct TFd {
    int Fd = -1;
    ~TFd() { Close(); }
    int Release() { return std::exchange(Fd, -1); }
    void Close() {
        if (Fd >= 0) {
            close(std::exchange(Fd, -1));
        }
    }
};

// Spawns the helper with the control socket as its standard input and the
// stream pipe as its standard output; everything else of ours is close-on-exec.
pid_t Spawn(const std::string& Path, const std::string& Interface, int Control, int Stream) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, Control, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, Stream, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = Path;
    std::string name = Interface;
    char* argv[] = {program.data(), name.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, Path.c_str(), &actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == EACCES) {
        SetPacketError("permission denied: this user may not run the capture helper " + Path);
        return -1;
    }
    if (error != 0) {
        SetPacketError("cannot start the capture helper " + Path + ": " + std::strerror(error));
        return -1;
    }
    return pid;
}

} // namespace

std::unique_ptr<TCaptureHelperProcess> TCaptureHelperProcess::Start(const std::string& Interface) {
    int control[2];
    int stream[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
        SetPacketError(std::string("cannot start the capture helper: ") + std::strerror(errno));
        return nullptr;
    }
    TFd ourControl{control[0]};
    TFd theirControl{control[1]};
    if (pipe2(stream, O_CLOEXEC) != 0) {
        SetPacketError(std::string("cannot start the capture helper: ") + std::strerror(errno));
        return nullptr;
    }
    TFd ourStream{stream[0]};
    TFd theirStream{stream[1]};
    // Room for a burst while the window is busy; the kernel's ring holds more.
    fcntl(ourStream.Fd, F_SETPIPE_SZ, StreamPipeSize);

    const std::string path = HelperPath();
    const pid_t pid = Spawn(path, Interface, theirControl.Fd, theirStream.Fd);
    // Only the helper holds its ends from here on, so its exit closes the
    // channel at once, however early it comes.
    theirControl.Close();
    theirStream.Close();
    if (pid < 0) {
        return nullptr;
    }
    FILE* file = fdopen(ourStream.Fd, "rb");
    if (file == nullptr) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        SetPacketError(std::string("cannot read the capture helper: ") + std::strerror(errno));
        return nullptr;
    }
    ourStream.Release();
    auto helper = std::make_unique<TCaptureHelperProcess>(pid, ourControl.Release(), file);

    const auto answer = helper->FReader.ReadLine(AnswerTimeout);
    if (answer == control::Ready) {
        return helper;
    }
    const auto failure = answer ? control::ParseFailure(*answer) : std::nullopt;
    std::string reason;
    if (failure && failure->Kind == control::Denied) {
        reason = PermissionText(path);
    } else if (failure && failure->Kind == control::NoDevice) {
        reason = "no such device";
    } else if (failure) {
        reason = failure->Text;
    } else if (!answer && !helper->FReader.Closed()) {
        reason = "the capture helper does not answer";
    }
    helper->End();
    SetPacketError(reason.empty() ? ExitText(helper->FStatus) : reason);
    return nullptr;
}

TCaptureHelperProcess::TCaptureHelperProcess(pid_t Pid, int Control, FILE* Stream)
    : FPid(Pid), FControl(Control), FStream(Stream), FReader(Control) {}

TCaptureHelperProcess::~TCaptureHelperProcess() {
    End();
    close(FControl);
    if (FStream != nullptr) {
        std::fclose(FStream);
    }
}

FILE* TCaptureHelperProcess::TakeStream() {
    return std::exchange(FStream, nullptr);
}

std::string TCaptureHelperProcess::SetPromiscuous() {
    const std::lock_guard lock(FLock);
    if (FReaped || !control::SendLine(FControl, control::Promiscuous)) {
        return "the capture helper has stopped";
    }
    const auto answer = FReader.ReadLine(AnswerTimeout);
    if (answer == control::Ok) {
        return {};
    }
    if (!answer && FReader.Closed()) {
        return GoneReason();
    }
    const auto failure = answer ? control::ParseFailure(*answer) : std::nullopt;
    return failure ? failure->Text : std::string("the capture helper does not answer");
}

void TCaptureHelperProcess::BeginCapture() {
    const std::lock_guard lock(FLock);
    if (!FReaped) {
        control::SendLine(FControl, control::Capture);
    }
}

void TCaptureHelperProcess::End() {
    const std::lock_guard lock(FLock);
    if (!FReaped) {
        // A dead child keeps its process id until it is waited for, so the signal cannot reach a
        // stranger; after Reap the id may be reused, hence the FReaped check.
        kill(FPid, SIGKILL);
        Reap();
    }
}

std::string TCaptureHelperProcess::EndReason() {
    const std::lock_guard lock(FLock);
    return GoneReason();
}

std::string TCaptureHelperProcess::GoneReason() {
    // Its last words, if any, came before it closed the channel.
    while (!FReaped) {
        const auto line = FReader.ReadLine(AnswerTimeout);
        if (!line) {
            break;
        }
        if (const auto failure = control::ParseFailure(*line)) {
            FLastWords = failure->Text;
        }
    }
    if (!FReaped) {
        Reap();
    }
    return FLastWords.empty() ? ExitText(FStatus) : FLastWords;
}

void TCaptureHelperProcess::Reap() {
    // A signal handler can interrupt the wait; without the retry FReaped would turn true with the
    // child not yet waited for and FStatus not filled in.
    while (waitpid(FPid, &FStatus, 0) < 0 && errno == EINTR) {
    }
    FReaped = true;
}
