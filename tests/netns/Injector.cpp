#include "Injector.h"

#include "Namespace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/if.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

std::runtime_error SystemError(const std::string& What) {
    return std::runtime_error(What + ": " + std::strerror(errno));
}

} // namespace

TInjector::TInjector(const TTestHosts& Hosts) {
    const TEnterNamespace inside(Hosts.InjectNamespace());
    // Protocol 0: the socket only sends, so no frame ever queues on it.
    FSocket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (FSocket < 0) {
        throw SystemError("cannot open the injector's socket");
    }
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_ifindex = static_cast<int>(if_nametoindex(Hosts.InjectLink().c_str()));
    // Index 0 means that the link was not found.
    if (address.sll_ifindex == 0 ||
        bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The error text is made before close(), which may change errno. The destructor does not
        // run when the constructor throws, hence the close here.
        const std::runtime_error error = SystemError("cannot bind to " + Hosts.InjectLink());
        close(FSocket);
        throw error;
    }
}

TInjector::~TInjector() {
    close(FSocket);
}

void TInjector::Send(const frames::Bytes& Frame) const {
    if (send(FSocket, Frame.data(), Frame.size(), 0) != static_cast<ssize_t>(Frame.size())) {
        throw SystemError("cannot send a frame of " + std::to_string(Frame.size()) + " bytes");
    }
}

uint64_t TInjector::SendBurst(const frames::Bytes& Frame, uint64_t Count) const {
    constexpr size_t batch = 256;
    iovec piece{const_cast<uint8_t*>(Frame.data()), Frame.size()};
    std::vector<mmsghdr> messages(batch);
    for (mmsghdr& m : messages) {
        m.msg_hdr.msg_iov = &piece;
        m.msg_hdr.msg_iovlen = 1;
    }
    uint64_t sent = 0;
    while (sent < Count) {
        const auto want = static_cast<unsigned>(std::min<uint64_t>(batch, Count - sent));
        const int n = sendmmsg(FSocket, messages.data(), want, 0);
        if (n > 0) {
            sent += static_cast<uint64_t>(n);
        } else if (errno != ENOBUFS && errno != EAGAIN && errno != EINTR) {
            break;
        }
    }
    return sent;
}
