// The packet base class: the decoded view of one Ethernet frame lying in the
// capture buffer. Objects point into the frame and own nothing.
#pragma once

#include <cstdint>

enum TTovakDirection : uint8_t {
    dirOutgoing = 0, // the frame's source is the adapter
    dirIncoming = 1, // the frame's destination is the adapter
    dirNeither = 2,
};

// Ethernet header length; the IPv4 header follows it.
constexpr int EtherHeaderSize = 14;

class TTovakPacketBase {
public:
    // Frame must point to the capture buffer: the decoders read fixed positions
    // up to 88 bytes in, whatever the frame's own length.
    TTovakPacketBase(const uint8_t* LocalMac, const uint8_t* Frame);
    TTovakPacketBase(const TTovakPacketBase&) = delete;
    TTovakPacketBase& operator=(const TTovakPacketBase&) = delete;
    virtual ~TTovakPacketBase() = default;

    const uint8_t* LocalMac() const { return FLocalMac; }
    const uint8_t* Frame() const { return FFrame; }
    const uint8_t* EtherHeader() const { return FEtherHeader; }
    TTovakDirection Direction() const { return FDirection; }
    int32_t EtherType() const { return FEtherType; }
    const uint8_t* EtherData() const { return FEtherData; }

private:
    const uint8_t* FLocalMac;
    const uint8_t* FFrame;
    const uint8_t* FEtherHeader;
    TTovakDirection FDirection;
    int32_t FEtherType;
    const uint8_t* FEtherData;
};
