#include "TovakPacket.h"

namespace {

constexpr int MinIPHeaderSize = 20;

// Where the transport header begins: after the header length the IPv4 header
// declares, or after 20 bytes when that length is impossibly short.
const uint8_t* TransportHeader(const uint8_t* IPHeader) {
    const int words = IPHeader[0] & 0x0F;
    // The low four bits count 32-bit words: 0x45 gives 20 bytes, 0x46 gives 24, and 0x43 gives 12,
    // which is raised to 20.
    const int length = words * 4;
    return IPHeader + (length >= MinIPHeaderSize ? length : MinIPHeaderSize);
}

} // namespace

TTovakIPPacket::TTovakIPPacket(const uint8_t* LocalMac, const uint8_t* Frame)
    : TTovakPacketBase(LocalMac, Frame) {
    const uint8_t* h = EtherData();
    FIPHeader = h;
    FSourceAddr = h + 12;
    FDestAddr = h + 16;
    FIPData = TransportHeader(h);
    FProtocol = h[9];
    FTotalLength = GetNetWord(h + 2);
}

TTovakICMPPacket::TTovakICMPPacket(const uint8_t* LocalMac, const uint8_t* Frame)
    : TTovakIPPacket(LocalMac, Frame) {
    FICMPHeader = IPData();
    FICMPType = FICMPHeader[0];
    FICMPCode = FICMPHeader[1];
}

TTovakTCPPacket::TTovakTCPPacket(const uint8_t* LocalMac, const uint8_t* Frame)
    : TTovakIPPacket(LocalMac, Frame) {
    FTCPHeader = IPData();
    FSourcePort = GetNetWord(FTCPHeader);
    FDestPort = GetNetWord(FTCPHeader + 2);
    FSeqNumber = GetNetLong(FTCPHeader + 4);
    FAckNumber = GetNetLong(FTCPHeader + 8);
    // GetFlagValue reads through FTCPHeader, so this must follow its assignment.
    FFlagValue = GetFlagValue();
}

int32_t TTovakTCPPacket::GetFlagValue() const {
    return FTCPHeader[13] >> 2;
}

TTovakUDPPacket::TTovakUDPPacket(const uint8_t* LocalMac, const uint8_t* Frame)
    : TTovakIPPacket(LocalMac, Frame) {
    FUDPHeader = IPData();
    FSourcePort = GetNetWord(FUDPHeader);
    FDestPort = GetNetWord(FUDPHeader + 2);
}
