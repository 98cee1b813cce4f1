// Network byte order readers. Byte at a time, so no alignment is needed and the
// host's byte order does not matter.
#pragma once

#include <cstdint>

inline uint16_t GetNetWord(const uint8_t* P) {
    return static_cast<uint16_t>((P[0] << 8) | P[1]);
}

inline uint32_t GetNetLong(const uint8_t* P) {
    return (static_cast<uint32_t>(P[0]) << 24) | (static_cast<uint32_t>(P[1]) << 16) |
           (static_cast<uint32_t>(P[2]) << 8) | static_cast<uint32_t>(P[3]);
}
