#include "Frames.h"
#include "TovakPacket.h"

#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

using namespace frames;

namespace {

template <typename T>
const T& As(const TTovakPacketBase& P) {
    const auto* t = dynamic_cast<const T*>(&P);
    EXPECT_NE(t, nullptr) << "decoded as " << typeid(P).name();
    return *t;
}

std::string Dotted(const uint8_t* A) {
    return std::to_string(A[0]) + "." + std::to_string(A[1]) + "." + std::to_string(A[2]) + "." +
           std::to_string(A[3]);
}

Bytes TcpFrame(uint8_t Flags, const Mac& Dst = LocalMac, const Mac& Src = PeerMac) {
    return Ethernet(Dst, Src, 0x0800, IP({}, TCP(50000, 443, 0x80000000, 0xFFFFFFFF, Flags)));
}

} // namespace

TEST(NetReaders, ReadBigEndianWithoutSign) {
    struct Case {
        Bytes bytes;
        uint32_t word, longword;
    };
    // The word is made of the first two of the four bytes the longword uses: 80 00 00 01 gives
    // 0x8000 = 32768 and 0x80000001 = 2147483649. Values with the top bit set catch sign
    // extension.
    const Case cases[] = {
        {{0x08, 0x00, 0x00, 0x00}, 0x0800, 0x08000000},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 65535, 4294967295U},
        {{0x80, 0x00, 0x00, 0x01}, 32768, 2147483649U},
        {{0x01, 0x02, 0x03, 0x04}, 0x0102, 0x01020304},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetNetWord(c.bytes.data()), c.word);
        EXPECT_EQ(GetNetLong(c.bytes.data()), c.longword);
    }
    // No alignment needed: read from an odd address.
    const uint8_t odd[] = {0, 0xC3, 0x50, 0, 0};
    // 0xC3 * 256 + 0x50 = 49920 + 80 = 50000.
    EXPECT_EQ(GetNetWord(odd + 1), 50000);
    EXPECT_EQ(GetNetLong(odd + 1), 0xC3500000U);
}

TEST(Direction, DestinationFirstThenSource) {
    const Mac zero{};
    struct Case {
        const char* what;
        Mac adapter, dst, src;
        TTovakDirection expected;
    };
    // The destination is tried first, so a frame with the adapter's address in both places is
    // incoming. Broadcast gets no treatment of its own: it fails the destination match and the
    // source then decides. An all-zero adapter address is compared like any other, so a zero
    // destination matches it.
    const Case cases[] = {
        {"to the adapter", LocalMac, LocalMac, PeerMac, dirIncoming},
        {"from the adapter", LocalMac, PeerMac, LocalMac, dirOutgoing},
        {"both the adapter's", LocalMac, LocalMac, LocalMac, dirIncoming},
        {"broadcast from another host", LocalMac, Broadcast, PeerMac, dirNeither},
        {"broadcast from the adapter", LocalMac, Broadcast, LocalMac, dirOutgoing},
        {"between other hosts", LocalMac, PeerMac, Mac{2, 9, 9, 9, 9, 9}, dirNeither},
        {"adapter address unknown", zero, PeerMac, Mac{2, 9, 9, 9, 9, 9}, dirNeither},
        {"adapter address unknown, zero destination", zero, zero, PeerMac, dirIncoming},
    };
    for (const auto& c : cases) {
        const CaptureBuffer buf(Ethernet(c.dst, c.src, 0x0806, Bytes(28)));
        const TTovakPacketBase p(c.adapter.data(), buf.data());
        EXPECT_EQ(p.Direction(), c.expected) << c.what;
    }
}

TEST(Decode, BaseFieldsOfAnArpFrame) {
    const CaptureBuffer buf(Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 0x5A)));
    DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& P) {
        EXPECT_EQ(typeid(P), typeid(TTovakPacketBase));
        EXPECT_EQ(P.EtherType(), 2054);
        EXPECT_EQ(P.Direction(), dirNeither);
        EXPECT_EQ(P.LocalMac(), LocalMac.data());
        EXPECT_EQ(P.Frame(), buf.data());
        EXPECT_EQ(P.EtherHeader(), buf.data());
        EXPECT_EQ(P.EtherData(), buf.data() + 14);
    });
}

TEST(Decode, ClassFitsEtherTypeAndProtocol) {
    struct Case {
        uint16_t etherType;
        uint8_t protocol;
        const std::type_info& expected;
    };
    const Case cases[] = {
        {0x0800, 1, typeid(TTovakICMPPacket)},  {0x0800, 6, typeid(TTovakTCPPacket)},
        {0x0800, 17, typeid(TTovakUDPPacket)},  {0x0800, 2, typeid(TTovakIPPacket)},
        {0x0800, 0, typeid(TTovakIPPacket)},    {0x0806, 6, typeid(TTovakPacketBase)},
        {0x86DD, 17, typeid(TTovakPacketBase)}, {0x0000, 6, typeid(TTovakPacketBase)},
    };
    for (const auto& c : cases) {
        const CaptureBuffer buf(
            Ethernet(LocalMac, PeerMac, c.etherType, IP({.protocol = c.protocol}, Bytes(20))));
        DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& P) {
            EXPECT_EQ(typeid(P), c.expected) << c.etherType << "/" << int(c.protocol);
        });
    }
}

TEST(Decode, IPFields) {
    const IPv4Header h{.protocol = 2, .source = {10, 1, 2, 3}, .dest = {224, 0, 0, 22}};
    const CaptureBuffer buf(Ethernet(LocalMac, PeerMac, 0x0800, IP(h, Bytes(8, 0x11))));
    DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& Base) {
        const auto& p = As<TTovakIPPacket>(Base);
        EXPECT_EQ(p.Protocol(), 2);
        EXPECT_EQ(Dotted(p.SourceAddr()), "10.1.2.3");
        EXPECT_EQ(Dotted(p.DestAddr()), "224.0.0.22");
        EXPECT_EQ(p.IPHeader(), buf.data() + 14);
        EXPECT_EQ(p.IPData(), buf.data() + 34);
        EXPECT_EQ(p.TotalLength(), 28);
        EXPECT_EQ(p.Direction(), dirIncoming);
    });
}

TEST(Decode, TCPFields) {
    const CaptureBuffer buf(TcpFrame(0x18));
    DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& Base) {
        const auto& p = As<TTovakTCPPacket>(Base);
        EXPECT_EQ(p.SourcePort(), 50000);
        EXPECT_EQ(p.DestPort(), 443);
        EXPECT_EQ(p.SeqNumber(), 2147483648U);
        EXPECT_EQ(p.AckNumber(), 4294967295U);
        EXPECT_EQ(p.FlagValue(), 6);
        EXPECT_EQ(p.TCPHeader(), buf.data() + 34);
        EXPECT_EQ(p.Protocol(), 6);
    });
}

TEST(Decode, FlagValueIsFlagsByteShiftedByTwo) {
    const std::pair<uint8_t, int> cases[] = {
        {0x02, 0}, {0x12, 4}, {0x10, 4}, {0x11, 4},  {0x18, 6},
        {0x04, 1}, {0x14, 5}, {0x01, 0}, {0xFF, 63}, {0xC0, 48},
    };
    for (const auto& [flags, value] : cases) {
        const CaptureBuffer buf(TcpFrame(flags));
        const TTovakTCPPacket p(LocalMac.data(), buf.data());
        EXPECT_EQ(p.FlagValue(), value) << "flags " << int(flags);
    }
}

TEST(Decode, UDPAndICMPFields) {
    const CaptureBuffer udp(
        Ethernet(PeerMac, LocalMac, 0x0800, IP({.protocol = 17}, UDP(50000, 50000, Bytes(4)))));
    const TTovakUDPPacket u(LocalMac.data(), udp.data());
    EXPECT_EQ(u.SourcePort(), 50000);
    EXPECT_EQ(u.DestPort(), 50000);
    EXPECT_EQ(u.UDPHeader(), udp.data() + 34);
    EXPECT_EQ(u.Direction(), dirOutgoing);

    const CaptureBuffer icmp(Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(3, 13))));
    const TTovakICMPPacket i(LocalMac.data(), icmp.data());
    EXPECT_EQ(i.ICMPType(), 3);
    EXPECT_EQ(i.ICMPCode(), 13);
    EXPECT_EQ(i.ICMPHeader(), icmp.data() + 34);
}

// The transport header follows the header length the IPv4 header declares.
TEST(Decode, IPOptionsMoveTheTransportHeader) {
    struct Case {
        size_t optionBytes;
        size_t transportOffset;
    };
    // The transport header starts at 14 + 20 + options: 38 for 4 option bytes, 74 for 40. Forty is
    // the most that fits, since the 4-bit length field counts 32-bit words and ends at 15 * 4 = 60
    // bytes.
    for (const Case c : {Case{4, 38}, Case{40, 74}}) {
        const IPv4Header h{.options = Bytes(c.optionBytes, 0x01)};
        const CaptureBuffer buf(
            Ethernet(LocalMac, PeerMac, 0x0800, IP(h, TCP(50000, 80, 2147483649U, 7, 0x12))));
        const TTovakTCPPacket p(LocalMac.data(), buf.data());
        EXPECT_EQ(p.IPData(), buf.data() + c.transportOffset);
        EXPECT_EQ(p.SourcePort(), 50000);
        EXPECT_EQ(p.DestPort(), 80);
        EXPECT_EQ(p.SeqNumber(), 2147483649U);
        EXPECT_EQ(p.AckNumber(), 7U);
        EXPECT_EQ(p.FlagValue(), 4);
    }
}

TEST(Decode, ImpossibleHeaderLengthFallsBackToTwentyBytes) {
    // The low four bits give the length in 32-bit words: 0x40 and 0x00 declare 0 bytes, 0x44
    // declares 16. These are below the 20-byte minimum, so the UDP header is looked for at 14 + 20
    // = 34.
    for (const uint8_t versionAndLength : {0x40, 0x44, 0x00}) {
        Bytes frame = Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(1234, 5678)));
        frame[14] = versionAndLength;
        const CaptureBuffer buf(frame);
        const TTovakUDPPacket p(LocalMac.data(), buf.data());
        EXPECT_EQ(p.IPData(), buf.data() + 34) << int(versionAndLength);
        EXPECT_EQ(p.SourcePort(), 1234);
        EXPECT_EQ(p.DestPort(), 5678);
    }
}

// A frame cut short inside the IPv4 header: the rest of the buffer is zero.
TEST(Decode, ShortFrameReadsZeroedBuffer) {
    Bytes frame = TcpFrame(0x12);
    frame.resize(24);
    const CaptureBuffer buf(frame);
    DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& Base) {
        const auto& p = As<TTovakTCPPacket>(Base);
        EXPECT_EQ(p.SourcePort(), 0);
        EXPECT_EQ(p.DestPort(), 0);
        EXPECT_EQ(p.SeqNumber(), 0U);
        EXPECT_EQ(p.AckNumber(), 0U);
        EXPECT_EQ(p.FlagValue(), 0);
        EXPECT_EQ(Dotted(p.SourceAddr()), "0.0.0.0");
        EXPECT_EQ(p.Direction(), dirIncoming);
    });
}
