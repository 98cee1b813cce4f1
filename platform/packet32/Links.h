// The network interfaces of the calling thread's network namespace, as the
// kernel's link layer sees them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

struct TLink {
    unsigned HardwareType = 0; // ARPHRD_*
    std::array<uint8_t, 6> Address{};
    bool HasAddress = false; // a six-byte hardware address
};

// Name -> link, for every interface the kernel lists; empty on failure.
std::map<std::string, TLink> Links();

// Interfaces that carry Ethernet frames with six-byte addresses.
bool IsEthernet(const TLink& Link);
