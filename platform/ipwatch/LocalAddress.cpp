/*
 * Walks the system's interface list and returns the last matching address as text, using an empty
 * string both for no match and for a failed read.
 */
#include "LocalAddress.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

namespace {

bool IsUpIPv4(const ifaddrs& Entry) {
    // An entry may have no address at all, so the pointer is tested before its family is read.
    return Entry.ifa_addr != nullptr && Entry.ifa_addr->sa_family == AF_INET &&
           (Entry.ifa_flags & IFF_UP) != 0 && (Entry.ifa_flags & IFF_LOOPBACK) == 0;
}

std::string Dotted(const sockaddr& Address) {
    sockaddr_in ipv4{};
    // Copying avoids reading a generic sockaddr through a pointer of another type.
    std::memcpy(&ipv4, &Address, sizeof ipv4);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text) == nullptr) {
        return {};
    }
    return text;
}

} // namespace

std::string LastUpIPv4(const ifaddrs* List) {
    std::string last;
    for (const ifaddrs* entry = List; entry != nullptr; entry = entry->ifa_next) {
        if (IsUpIPv4(*entry)) {
            last = Dotted(*entry->ifa_addr);
        }
    }
    return last;
}

std::string LookUpLocalIPv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return {};
    }
    // Frees the list on return, after the result has been copied into its own string.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    return LastUpIPv4(list);
}
