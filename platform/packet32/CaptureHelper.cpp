// sniffer-capture: the only part of the program that may hold CAP_NET_RAW.
//
//   sniffer-capture INTERFACE
//
// It opens one Ethernet adapter, answers the library on its control channel
// (standard input, a socket; see ControlChannel.h) and streams the adapter's
// frames as a pcap stream on standard output. It exits when the control
// channel closes, when the reader of its frames goes, when the process that
// started it dies, or when it is not told to capture soon after it is ready.
// It reads no environment and writes no file.
#include "ControlChannel.h"
#include "LinkWatch.h"
#include "Links.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <linux/close_range.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ControlFd = STDIN_FILENO;
constexpr int SnapshotLength = 1520;
// The kernel's ring, where a burst waits while the window handles fewer
// frames a second than arrive (about 430,000 of 940,000 on a quiet machine).
// With a burst of four million small frames, 384 MiB lost a few frames in
// every run and 512 MiB none; this is twice that, for a busy machine.
constexpr int KernelBufferSize = 1024 * 1024 * 1024;
// How long a block that is not full waits before the kernel hands it over.
constexpr int BlockTimeoutMs = 10;
constexpr size_t StreamBufferSize = 1024 * 1024;
// The library asks for frames a few milliseconds after "ready"; a helper
// that nobody asks holds its ring for no more than this.
constexpr auto IdleLimit = std::chrono::seconds(5);

struct TPcapClose {
    void operator()(pcap_t* P) const { pcap_close(P); }
};
struct TDumperClose {
    void operator()(pcap_dumper_t* D) const { pcap_dump_close(D); }
};
using TPcap = std::unique_ptr<pcap_t, TPcapClose>;
using TDumper = std::unique_ptr<pcap_dumper_t, TDumperClose>;

// Nothing of the starting process's beyond the two channels: no environment,
// no other descriptor, default signal handling, and death with the parent
// (the kernel clears a parent-death signal when it grants file capabilities).
void IsolateProcess() {
    clearenv();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    std::signal(SIGPIPE, SIG_DFL);
}

bool IsSocket(int Fd) {
    struct stat info {};
    return fstat(Fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A name the kernel would accept, that names an Ethernet interface here now.
bool IsEthernetInterface(std::string_view Name) {
    if (Name.empty() || Name.size() >= IFNAMSIZ || Name == "." || Name == ".." ||
        Name.find_first_of("/: \t\n") != std::string_view::npos) {
        return false;
    }
    const auto links = Links();
    const auto link = links.find(std::string(Name));
    return link != links.end() && IsEthernet(link->second);
}

[[noreturn]] void Fail(std::string_view Kind, std::string_view Text) {
    control::SendLine(ControlFd, control::FailureLine(Kind, Text));
    std::exit(EXIT_FAILURE);
}

// Not immediate mode: the kernel's ring of variable-size blocks packs small
// frames (millions fit), and a block that is not full is handed over after a
// few milliseconds.
TPcap OpenAdapter(const std::string& Name) {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    TPcap pcap(pcap_create(Name.c_str(), errbuf));
    if (!pcap) {
        Fail(control::Other, errbuf);
    }
    pcap_set_snaplen(pcap.get(), SnapshotLength);
    pcap_set_buffer_size(pcap.get(), KernelBufferSize);
    pcap_set_timeout(pcap.get(), BlockTimeoutMs);
    const int status = pcap_activate(pcap.get());
    if (status == PCAP_ERROR_PERM_DENIED) {
        Fail(control::Denied, pcap_geterr(pcap.get()));
    }
    if (status == PCAP_ERROR_NO_SUCH_DEVICE) {
        Fail(control::NoDevice, pcap_geterr(pcap.get()));
    }
    if (status < 0) {
        const char* detail = pcap_geterr(pcap.get());
        Fail(control::Other, *detail != '\0' ? detail : pcap_statustostr(status));
    }
    if (pcap_datalink(pcap.get()) != DLT_EN10MB) {
        Fail(control::Other, "not an Ethernet adapter");
    }
    return pcap;
}

// The frames' way out: a pcap stream on standard output, in large writes.
// The C library takes a buffer's size only together with the buffer; it
// lives until the process ends.
TDumper OpenStream(pcap_t* Pcap) {
    static std::array<char, StreamBufferSize> buffer;
    FILE* out = fdopen(STDOUT_FILENO, "wb");
    if (out == nullptr || setvbuf(out, buffer.data(), _IOFBF, buffer.size()) != 0) {
        Fail(control::Other, "cannot write the frame stream");
    }
    TDumper dumper(pcap_dump_fopen(Pcap, out));
    if (!dumper || pcap_dump_flush(dumper.get()) != 0) {
        Fail(control::Other, "cannot write the frame stream");
    }
    return dumper;
}

// The interface the capture socket is bound to, whatever it is called by
// now; 0 when the socket cannot tell.
int BoundInterface(pcap_t* Pcap) {
    sockaddr_ll bound{};
    socklen_t size = sizeof bound;
    if (getsockname(pcap_fileno(Pcap), reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        return 0;
    }
    return bound.sll_ifindex;
}

// A membership of the socket, not a flag on the interface: the kernel drops
// it when the socket closes, however the helper ends. It goes to the
// interface the socket is bound to.
std::string SetPromiscuous(pcap_t* Pcap) {
    packet_mreq request{};
    request.mr_ifindex = BoundInterface(Pcap);
    request.mr_type = PACKET_MR_PROMISC;
    if (request.mr_ifindex == 0 || setsockopt(pcap_fileno(Pcap), SOL_PACKET, PACKET_ADD_MEMBERSHIP,
                                              &request, sizeof request) != 0) {
        return std::string("cannot set promiscuous mode: ") + std::strerror(errno);
    }
    return {};
}

// Answers one command; true once frames are to flow.
bool Answer(std::string_view Command, pcap_t* Pcap) {
    if (Command == control::Promiscuous) {
        const std::string error = SetPromiscuous(Pcap);
        control::SendLine(ControlFd, error.empty() ? std::string(control::Ok)
                                                   : control::FailureLine(control::Other, error));
        return false;
    }
    if (Command == control::Capture) {
        return true;
    }
    control::SendLine(ControlFd, control::FailureLine(control::Other, "unknown command"));
    return false;
}

// Answers the commands waiting on the control channel, without blocking;
// false once it has closed.
bool AnswerWaiting(control::TLineReader& Control, pcap_t* Pcap) {
    while (const auto command = Control.ReadLine(std::chrono::milliseconds(0))) {
        Answer(*command, Pcap);
    }
    return !Control.Closed();
}

// While frames keep coming they collect in the stream's buffer and leave in
// large writes; once none is waiting the buffer is written out, and the
// helper sleeps until the kernel hands over a block or a command comes.
void Stream(pcap_t* Pcap, pcap_dumper_t* Dumper, control::TLineReader& Control) {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    if (pcap_setnonblock(Pcap, 1, errbuf) != 0) {
        Fail(control::Other, errbuf);
    }
    TLinkWatch link(BoundInterface(Pcap));
    pollfd waits[] = {
        {pcap_get_selectable_fd(Pcap), POLLIN, 0}, {ControlFd, POLLIN, 0}, {link.Fd(), POLLIN, 0}};
    for (;;) {
        const int handled = pcap_dispatch(Pcap, -1, pcap_dump, reinterpret_cast<u_char*>(Dumper));
        if (handled < 0) { // PCAP_ERROR, or a status such as the interface going down
            const std::string error = pcap_geterr(Pcap);
            pcap_dump_flush(Dumper);
            Fail(control::Other, error);
        }
        if (handled > 0) {
            continue;
        }
        if (pcap_dump_flush(Dumper) != 0) {
            return; // nobody reads the frames any more
        }
        if (poll(waits, std::size(waits), -1) < 0 && errno != EINTR) {
            Fail(control::Other, std::string("poll: ") + std::strerror(errno));
        }
        if (waits[1].revents != 0 && !AnswerWaiting(Control, Pcap)) {
            return;
        }
        if ((waits[2].revents != 0 || waits[2].fd < 0) && link.Removed()) {
            // What came before the removal goes out first.
            pcap_dispatch(Pcap, -1, pcap_dump, reinterpret_cast<u_char*>(Dumper));
            pcap_dump_flush(Dumper);
            Fail(control::Other, "The interface disappeared");
        }
    }
}

// Answers commands until the library asks for frames: true then, false when
// it has gone. A helper that is not asked in time ends, and so frees its ring.
bool AwaitCapture(control::TLineReader& Control, pcap_t* Pcap) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + IdleLimit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        const auto command = Control.ReadLine(std::max(left, std::chrono::milliseconds(0)));
        if (command && Answer(*command, Pcap)) {
            return true;
        }
        if (!command && Control.Closed()) {
            return false;
        }
        if (!command) {
            Fail(control::Other, "the capture helper stopped: not told to capture within " +
                                     std::to_string(IdleLimit.count()) + " s");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    IsolateProcess();
    if (argc != 2 || !IsSocket(ControlFd)) {
        std::fputs("usage: sniffer-capture INTERFACE (started by the sniffer)\n", stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (!IsEthernetInterface(name)) {
        Fail(control::NoDevice, "no such device");
    }
    const TPcap pcap = OpenAdapter(name);
    const TDumper dumper = OpenStream(pcap.get());
    control::SendLine(ControlFd, control::Ready);

    control::TLineReader reader(ControlFd);
    if (!AwaitCapture(reader, pcap.get())) {
        return EXIT_SUCCESS; // the library is gone before any frame
    }
    Stream(pcap.get(), dumper.get(), reader);
    return EXIT_SUCCESS;
}
