// Decodes arbitrary bytes as the capture buffer would hold them, reads
// every field of the resulting packet object and formats its packet row.
#include "PacketRow.h"
#include "TovakPacket.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>

namespace {

// One byte longer than FrameCapacity: the copy into the buffer stops at 1520 bytes, so index 1520
// keeps its zero even for the longest input.
constexpr size_t CaptureBufferSize = 1521;
constexpr size_t FrameCapacity = 1520;

uint32_t Sum(const uint8_t* P, size_t N) {
    uint32_t s = 0;
    for (size_t i = 0; i < N; ++i) {
        s += P[i];
    }
    return s;
}

void Check(bool Ok) {
    if (!Ok) {
        std::abort();
    }
}

// The class must be the one the EtherType and protocol byte call for.
const std::type_info& ExpectedClass(const uint8_t* Frame) {
    if (GetNetWord(Frame + 12) != EtherTypeIPv4) {
        return typeid(TTovakPacketBase);
    }
    switch (Frame[23]) {
    case IPProtoICMP:
        return typeid(TTovakICMPPacket);
    case IPProtoTCP:
        return typeid(TTovakTCPPacket);
    case IPProtoUDP:
        return typeid(TTovakUDPPacket);
    default:
        return typeid(TTovakIPPacket);
    }
}

uint32_t ReadAll(const TTovakPacketBase& P, const uint8_t* Buffer) {
    Check(P.Direction() <= dirNeither);
    Check(P.EtherType() >= 0 && P.EtherType() <= 0xFFFF);
    uint32_t s = Sum(P.LocalMac(), 6) + Sum(P.Frame(), 14) + Sum(P.EtherHeader(), 14) +
                 static_cast<uint32_t>(P.EtherType()) + P.Direction() + *P.EtherData();
    const auto* ip = dynamic_cast<const TTovakIPPacket*>(&P);
    if (ip == nullptr) {
        return s;
    }
    const uint8_t* h = ip->IPHeader();
    Check(ip->IPData() >= h + 20 && ip->IPData() <= h + 60);
    Check(ip->Protocol() == h[9]);
    s += Sum(ip->SourceAddr(), 4) + Sum(ip->DestAddr(), 4) + Sum(h, 20) +
         static_cast<uint32_t>(ip->Protocol() + ip->TotalLength()) + *ip->IPData();
    if (const auto* icmp = dynamic_cast<const TTovakICMPPacket*>(&P)) {
        s += icmp->ICMPType() + icmp->ICMPCode() + *icmp->ICMPHeader();
    } else if (const auto* tcp = dynamic_cast<const TTovakTCPPacket*>(&P)) {
        Check(tcp->FlagValue() >= 0 && tcp->FlagValue() <= 63);
        s += tcp->SourcePort() + tcp->DestPort() + tcp->SeqNumber() + tcp->AckNumber() +
             static_cast<uint32_t>(tcp->FlagValue()) + Sum(tcp->TCPHeader(), 14);
    } else if (const auto* udp = dynamic_cast<const TTovakUDPPacket*>(&P)) {
        s += udp->SourcePort() + udp->DestPort() + Sum(udp->UDPHeader(), 4);
    }
    Check(P.Frame() == Buffer);
    return s;
}

// The row's texts: the Data cell never reaches past the receive buffer and
// holds no zero byte; the other cells are short and printable.
void FormatRow(const TTovakPacketBase& P, const uint8_t* Buffer) {
    const auto* ip = dynamic_cast<const TTovakIPPacket*>(&P);
    if (ip == nullptr) {
        return;
    }
    static TPacketRow row;
    FormatPacketRow(*ip, Buffer + FrameCapacity, row);
    const std::string& data = row.Cells[TPacketRow::Data];
    Check(data.find('\0') == std::string::npos);
    if (ip->Protocol() == IPProtoTCP || ip->Protocol() == IPProtoUDP) {
        Check(data.size() <= static_cast<size_t>(Buffer + FrameCapacity - ip->IPData()));
        Check(std::equal(data.begin(), data.end(), reinterpret_cast<const char*>(ip->IPData())));
    }
    for (size_t c = 0; c < TPacketRow::Data; ++c) {
        Check(row.Cells[c].size() <= 15);
    }
    Check(row.ImageIndex == (P.Direction() == dirIncoming ? 1 : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static constexpr std::array<uint8_t, 6> localMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    std::array<uint8_t, CaptureBufferSize> buffer{};
    std::copy_n(Data, std::min(Size, FrameCapacity), buffer.begin());
    volatile uint32_t sink = 0;
    DecodeFrame(localMac.data(), buffer.data(), [&](const TTovakPacketBase& Packet) {
        Check(typeid(Packet) == ExpectedClass(buffer.data()));
        sink = ReadAll(Packet, buffer.data());
        FormatRow(Packet, buffer.data());
    });
    (void)sink;
    return 0;
}
