/*
 * Gathers the link-layer entries of getifaddrs into a map by interface name, from which hardware
 * type and address can be looked up.
 */
#include "Links.h"

#include <algorithm>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if_arp.h>
#include <sys/socket.h>

std::map<std::string, TLink> Links() {
    std::map<std::string, TLink> links;
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) {
        return links;
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(first, freeifaddrs);
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        // The list repeats an interface for its IP addresses, and an entry may have no address at
        // all.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) {
            continue;
        }
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        TLink& link = links[entry->ifa_name];
        link.HardwareType = ll->sll_hatype;
        link.HasAddress = ll->sll_halen == link.Address.size();
        if (link.HasAddress) {
            std::copy_n(ll->sll_addr, link.Address.size(), link.Address.begin());
        }
    }
    return links;
}

// Loopback also reports a six-byte address, so the type has to be tested too.
bool IsEthernet(const TLink& Link) {
    return Link.HardwareType == ARPHRD_ETHER && Link.HasAddress;
}
