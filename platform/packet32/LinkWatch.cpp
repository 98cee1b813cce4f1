#include "LinkWatch.h"

#include <array>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

TLinkWatch::TLinkWatch(int IfIndex)
    : FIfIndex(IfIndex),
      FFd(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE)) {
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK;
    if (FFd >= 0 && ::bind(FFd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(FFd);
        FFd = -1;
    }
    // Gone before the first notice could come.
    std::array<char, IF_NAMESIZE> name{};
    FRemoved =
        ::if_indextoname(static_cast<unsigned>(FIfIndex), name.data()) == nullptr && errno == ENXIO;
}

TLinkWatch::~TLinkWatch() {
    if (FFd >= 0) {
        ::close(FFd);
    }
}

bool TLinkWatch::Removed() {
    alignas(nlmsghdr) std::array<char, 16 * 1024> buffer{};
    while (FFd >= 0 && !FRemoved) {
        const ssize_t got = ::recv(FFd, buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == ENOBUFS) {
                // Notices were lost: ask the kernel itself.
                std::array<char, IF_NAMESIZE> name{};
                FRemoved =
                    ::if_indextoname(static_cast<unsigned>(FIfIndex), name.data()) == nullptr &&
                    errno == ENXIO;
                continue;
            }
            break; // EAGAIN: nothing more waits
        }
        auto left = static_cast<unsigned>(got);
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data());
             NLMSG_OK(message, left); message = NLMSG_NEXT(message, left)) {
            if (message->nlmsg_type != RTM_DELLINK) {
                continue;
            }
            const auto* link = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
            FRemoved = FRemoved || link->ifi_index == FIfIndex;
        }
    }
    return FRemoved;
}
