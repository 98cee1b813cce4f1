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

// Network order, high byte first. Bits above the lower 16 are dropped: 0x12345 gives 23 45.
inline void PutWord(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

inline void PutLong(Bytes& b, uint32_t v) {
    PutWord(b, v >> 16);
    PutWord(b, v & 0xFFFF);
}

inline Bytes Append(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Neither pads short frames to the Ethernet minimum nor adds a check sequence.
inline Bytes Ethernet(const Mac& dst, const Mac& src, uint16_t type, const Bytes& payload = {}) {
    Bytes b(dst.begin(), dst.end());
    b.insert(b.end(), src.begin(), src.end());
    PutWord(b, type);
    return Append(b, payload);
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

inline Bytes IP(const IPv4Header& h, const Bytes& payload) {
    const auto headerSize = static_cast<uint8_t>(20 + h.options.size());
    // Version 4 and the header length in words of four bytes: 0x45 without options, 0x46 with four
    // bytes of them.
    Bytes b{static_cast<uint8_t>(0x40 | (headerSize / 4)), 0};
    PutWord(b, h.totalLength != 0 ? h.totalLength : headerSize + payload.size());
    // Identification 0x1234, then the don't-fragment flag with offset 0.
    PutLong(b, 0x12344000);
    b.push_back(64);
    b.push_back(h.protocol);
    // The checksum stays zero here and in the other builders.
    PutWord(b, 0);
    b.insert(b.end(), h.source.begin(), h.source.end());
    b.insert(b.end(), h.dest.begin(), h.dest.end());
    b = Append(b, h.options);
    return Append(b, payload);
}

inline Bytes TCP(uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags,
                 const Bytes& data = {}) {
    Bytes b;
    PutWord(b, sport);
    PutWord(b, dport);
    PutLong(b, seq);
    PutLong(b, ack);
    // A data offset of five words, so the header is 20 bytes without options.
    b.push_back(0x50);
    b.push_back(flags);
    PutWord(b, 65535);
    PutLong(b, 0);
    return Append(b, data);
}

inline Bytes UDP(uint16_t sport, uint16_t dport, const Bytes& data = {}) {
    Bytes b;
    PutWord(b, sport);
    PutWord(b, dport);
    // The length counts the header too: 10 bytes of data give 18.
    PutWord(b, 8 + data.size());
    PutWord(b, 0);
    return Append(b, data);
}

inline Bytes ICMP(uint8_t type, uint8_t code, const Bytes& data = {}) {
    Bytes b{type, code, 0, 0};
    // In an echo message these are identifier 1 and sequence number 1.
    PutLong(b, 0x00010001);
    return Append(b, data);
}

// The capture buffer: 1521 bytes, the frame at its start, zero after it.
struct CaptureBuffer {
    std::array<uint8_t, 1521> bytes{};

    explicit CaptureBuffer(const Bytes& frame) {
        // Longer frames are cut at 1520 bytes, so the last byte of the buffer stays zero.
        std::copy_n(frame.begin(), std::min(frame.size(), size_t{1520}), bytes.begin());
    }
    const uint8_t* data() const { return bytes.data(); }
};

} // namespace frames
