// IPv4 and its ICMP, TCP and UDP packet classes, and the choice of the class
// that fits a frame.
#pragma once

#include "Protohdr.h"
#include "Tovakclass.h"

#include <cstdint>

constexpr int32_t EtherTypeIPv4 = 0x0800;
constexpr int32_t IPProtoICMP = 1;
constexpr int32_t IPProtoTCP = 6;
constexpr int32_t IPProtoUDP = 17;

class TTovakIPPacket : public TTovakPacketBase {
public:
    TTovakIPPacket(const uint8_t* LocalMac, const uint8_t* Frame);

    int32_t Protocol() const { return FProtocol; }
    const uint8_t* SourceAddr() const { return FSourceAddr; }
    const uint8_t* DestAddr() const { return FDestAddr; }
    // The transport header, after the IPv4 header and its options.
    const uint8_t* IPData() const { return FIPData; }
    const uint8_t* IPHeader() const { return FIPHeader; }
    int32_t TotalLength() const { return FTotalLength; }

private:
    int32_t FProtocol;
    const uint8_t* FSourceAddr;
    const uint8_t* FDestAddr;
    const uint8_t* FIPData;
    const uint8_t* FIPHeader;
    int32_t FTotalLength;
};

class TTovakICMPPacket : public TTovakIPPacket {
public:
    TTovakICMPPacket(const uint8_t* LocalMac, const uint8_t* Frame);

    uint8_t ICMPType() const { return FICMPType; }
    uint8_t ICMPCode() const { return FICMPCode; }
    const uint8_t* ICMPHeader() const { return FICMPHeader; }

private:
    uint8_t FICMPType;
    uint8_t FICMPCode;
    const uint8_t* FICMPHeader;
};

class TTovakTCPPacket : public TTovakIPPacket {
public:
    TTovakTCPPacket(const uint8_t* LocalMac, const uint8_t* Frame);

    uint16_t SourcePort() const { return FSourcePort; }
    uint16_t DestPort() const { return FDestPort; }
    uint32_t SeqNumber() const { return FSeqNumber; }
    uint32_t AckNumber() const { return FAckNumber; }
    // The flags byte shifted right by two: RST, PSH, ACK, URG and the two top
    // bits; FIN and SYN do not show.
    int32_t FlagValue() const { return FFlagValue; }
    const uint8_t* TCPHeader() const { return FTCPHeader; }

private:
    // Reads the flags byte for the constructor.
    int32_t GetFlagValue() const;

    uint16_t FSourcePort;
    uint16_t FDestPort;
    uint32_t FSeqNumber;
    uint32_t FAckNumber;
    int32_t FFlagValue;
    const uint8_t* FTCPHeader;
};

class TTovakUDPPacket : public TTovakIPPacket {
public:
    TTovakUDPPacket(const uint8_t* LocalMac, const uint8_t* Frame);

    uint16_t SourcePort() const { return FSourcePort; }
    uint16_t DestPort() const { return FDestPort; }
    const uint8_t* UDPHeader() const { return FUDPHeader; }

private:
    uint16_t FSourcePort;
    uint16_t FDestPort;
    const uint8_t* FUDPHeader;
};

// Builds the packet object of the class that fits the frame, on the stack, and
// passes it to Use; the object ends when Use returns or throws.
template <typename Consumer>
void DecodeFrame(const uint8_t* LocalMac, const uint8_t* Frame, Consumer&& Use) {
    if (GetNetWord(Frame + 12) == EtherTypeIPv4) {
        switch (Frame[EtherHeaderSize + 9]) {
        case IPProtoICMP: {
            const TTovakICMPPacket packet(LocalMac, Frame);
            Use(packet);
            return;
        }
        case IPProtoTCP: {
            const TTovakTCPPacket packet(LocalMac, Frame);
            Use(packet);
            return;
        }
        case IPProtoUDP: {
            const TTovakUDPPacket packet(LocalMac, Frame);
            Use(packet);
            return;
        }
        default: {
            const TTovakIPPacket packet(LocalMac, Frame);
            Use(packet);
            return;
        }
        }
    }
    const TTovakPacketBase packet(LocalMac, Frame);
    Use(packet);
}
