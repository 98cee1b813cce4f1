// Builders for crafted Ethernet frames, and the zeroed capture buffer that
// the decoders read them from.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace frames {

using Bytes = std::vector<uint8_t>;
using Mac = std::array<uint8_t, 6>;
using IPv4 = std::array<uint8_t, 4>;

// The first byte 0x02 marks a locally administered address for a single station, so it belongs to
// no maker's range.
inline constexpr Mac LocalMac{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr Mac PeerMac{0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
inline constexpr Mac Broadcast{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline void PutWord(Bytes& B, uint32_t V) {
    B.push_back(static_cast<uint8_t>(V >> 8));
    B.push_back(static_cast<uint8_t>(V));
}

inline void PutLong(Bytes& B, uint32_t V) {
    PutWord(B, V >> 16);
    PutWord(B, V & 0xFFFF);
}

inline Bytes Append(Bytes A, const Bytes& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

inline Bytes Ethernet(const Mac& Dst, const Mac& Src, uint16_t Type, const Bytes& Payload = {}) {
    Bytes b(Dst.begin(), Dst.end());
    b.insert(b.end(), Src.begin(), Src.end());
    PutWord(b, Type);
    return Append(b, Payload);
}

struct IPv4Header {
    // 6 is TCP; a UDP or ICMP payload needs 17 or 1 set here, as IP does not look at what it
    // carries.
    uint8_t protocol = 6;
    IPv4 source{192, 0, 2, 1};
    IPv4 dest{198, 51, 100, 7};
    Bytes options{};          // a multiple of four bytes
    // Another value goes into the header as it is, so a frame can claim a length it does not have.
    uint16_t totalLength = 0; // 0: header and payload
};

inline Bytes IP(const IPv4Header& H, const Bytes& Payload) {
    const auto headerSize = static_cast<uint8_t>(20 + H.options.size());
    Bytes b{static_cast<uint8_t>(0x40 | (headerSize / 4)), 0};
    PutWord(b, H.totalLength != 0 ? H.totalLength : headerSize + Payload.size());
    PutLong(b, 0x12344000);
    b.push_back(64);
    b.push_back(H.protocol);
    PutWord(b, 0);
    b.insert(b.end(), H.source.begin(), H.source.end());
    b.insert(b.end(), H.dest.begin(), H.dest.end());
    b = Append(b, H.options);
    return Append(b, Payload);
}

inline Bytes TCP(uint16_t Sport, uint16_t Dport, uint32_t Seq, uint32_t Ack, uint8_t Flags,
                 const Bytes& Data = {}) {
    Bytes b;
    PutWord(b, Sport);
    PutWord(b, Dport);
    PutLong(b, Seq);
    PutLong(b, Ack);
    b.push_back(0x50);
    b.push_back(Flags);
    PutWord(b, 65535);
    PutLong(b, 0);
    return Append(b, Data);
}

inline Bytes UDP(uint16_t Sport, uint16_t Dport, const Bytes& Data = {}) {
    Bytes b;
    PutWord(b, Sport);
    PutWord(b, Dport);
    PutWord(b, 8 + Data.size());
    PutWord(b, 0);
    return Append(b, Data);
}

inline Bytes ICMP(uint8_t Type, uint8_t Code, const Bytes& Data = {}) {
    Bytes b{Type, Code, 0, 0};
    PutLong(b, 0x00010001);
    return Append(b, Data);
}

// The capture buffer: 1521 bytes, the frame at its start, zero after it.
struct CaptureBuffer {
    std::array<uint8_t, 1521> bytes{};

    explicit CaptureBuffer(const Bytes& Frame) {
        std::copy_n(Frame.begin(), std::min(Frame.size(), size_t{1520}), bytes.begin());
    }
    const uint8_t* data() const { return bytes.data(); }
};

} // namespace frames
