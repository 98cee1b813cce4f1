#include "Frames.h"
#include "PacketRow.h"
#include "TovakPacket.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace frames;

namespace {

// Decodes a frame as the capture buffer holds it and formats its row; the
// receive buffer is the first 1520 bytes, a last byte lies beyond it.
TPacketRow RowOf(const Bytes& Frame, uint8_t ByteBeyond = 0) {
    CaptureBuffer buf(Frame);
    buf.bytes.back() = ByteBeyond;
    TPacketRow row;
    DecodeFrame(LocalMac.data(), buf.data(), [&](const TTovakPacketBase& P) {
        const auto* ip = dynamic_cast<const TTovakIPPacket*>(&P);
        ASSERT_NE(ip, nullptr);
        FormatPacketRow(*ip, buf.data() + 1520, row);
    });
    return row;
}

std::vector<std::string> Cells(const TPacketRow& Row) {
    return {Row.Cells.begin(), Row.Cells.end()};
}

} // namespace

TEST(PacketRow, CellsByProtocol) {
    const IPv4Header tcpHeader{.protocol = 6, .source = {10, 0, 0, 7}, .dest = {192, 168, 1, 5}};
    struct Case {
        const char* what;
        Bytes frame;
        std::vector<std::string> cells;
        int image;
    };
    // The first address given to Ethernet is the destination: LocalMac there gives "I" and image
    // 1, LocalMac second gives "O", and neither gives an empty cell. The TCP data cell begins with
    // the source port, 50000 = 0xC350, so it holds 0xC3 and 'P' and ends at the zero high byte of
    // port 80. Port 53 is 0x0035, so the UDP cell ends before its first character.
    const Case cases[] = {
        {"TCP in, seq and ack above 2^31",
         Ethernet(LocalMac, PeerMac, 0x0800,
                  IP(tcpHeader, TCP(50000, 80, 2147483648U, 4294967295U, 0x18))),
         {"I", "10.0.0.7", "192.168.1.5", "TCP", "50000", "80", "4294967295", "2147483648", "6",
          "\xC3P"},
         1},
        {"UDP out from port 53: empty data",
         Ethernet(PeerMac, LocalMac, 0x0800, IP({.protocol = 17}, UDP(53, 40000))),
         {"O", "192.0.2.1", "198.51.100.7", "UDP", "53", "40000", "n/a", "n/a", "n/a", ""},
         0},
        {"ICMP echo between other hosts",
         Ethernet(Broadcast, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(8, 0))),
         {"", "192.0.2.1", "198.51.100.7", "ICMP", "n/a", "n/a", "n/a", "n/a", "n/a", "0"},
         0},
        {"IGMP: seven empty cells",
         Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 2}, Bytes(8, 0x16))),
         {"I", "192.0.2.1", "198.51.100.7", "", "", "", "", "", "", ""},
         1},
    };
    for (const auto& c : cases) {
        const TPacketRow row = RowOf(c.frame);
        EXPECT_EQ(Cells(row), c.cells) << c.what;
        EXPECT_EQ(row.ImageIndex, c.image) << c.what;
    }
}

// The data cell runs from the transport header to the first zero byte and
// stops at the end of the receive buffer when there is none.
TEST(PacketRow, DataCellStopsAtZeroOrBufferEnd) {
    // The ports 0x4142 and 0x4344 are the letters ABCD in network order. The high byte of the UDP
    // length that follows is zero, so the payload is never reached.
    Bytes frame = Ethernet(LocalMac, PeerMac, 0x0800,
                           IP({.protocol = 17}, UDP(0x4142, 0x4344, Bytes{'x', 0, 'y'})));
    EXPECT_EQ(RowOf(frame)[TPacketRow::Data], "ABCD");

    frame.resize(1520);
    // Offset 34 is 14 bytes of Ethernet header plus 20 of IP header. Overwriting all after it
    // leaves no zero byte up to the buffer end, and the nonzero 0x7F beyond would show up as a
    // 1487th character if the formatter read too far.
    std::fill(frame.begin() + 34, frame.end(), uint8_t{0xE9});
    const std::string data(RowOf(frame, 0x7F)[TPacketRow::Data]);
    EXPECT_EQ(data, std::string(1520 - 34, '\xE9'));
}

TEST(PacketRow, SkipListsCompareWholeTexts) {
    const TPacketRow row =
        RowOf(Ethernet(LocalMac, PeerMac, 0x0800,
                       IP({.protocol = 6, .source = {10, 0, 0, 7}}, TCP(50000, 80, 1, 2, 0x10))));
    struct Case {
        std::vector<std::string> ports, addresses;
        bool passes;
    };
    // One entry equal to either port or either address rejects the row, wherever it stands in its
    // list. Texts are compared, not numbers, so "080" and "80 " do not match port 80.
    const Case cases[] = {
        {{}, {}, true},
        {{"50000"}, {}, false},
        {{"80"}, {}, false},
        {{"80 "}, {}, true},
        {{"080"}, {}, true},
        {{""}, {}, true},
        {{}, {"10.0.0.7"}, false},
        {{}, {"198.51.100.7"}, false},
        {{}, {"10.0.0.7 "}, true},
        {{"1", "2"}, {"3", "198.51.100.7"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PassesSkipLists(row, c.ports, c.addresses), c.passes)
            << ::testing::PrintToString(c.ports) << " " << ::testing::PrintToString(c.addresses);
    }

    // Rows without ports are filtered by the text their port cells show: "n/a" for ICMP, in that
    // exact case, and the empty text for IGMP. The same empty entry lets the TCP row above pass.
    const TPacketRow icmp =
        RowOf(Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(8, 0))));
    EXPECT_FALSE(PassesSkipLists(icmp, {"n/a"}, {}));
    EXPECT_TRUE(PassesSkipLists(icmp, {"N/A"}, {}));
    const TPacketRow igmp =
        RowOf(Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 2}, Bytes(8))));
    EXPECT_FALSE(PassesSkipLists(igmp, {""}, {}));
}

// Every byte value in every place, against the C library's formats.
TEST(PacketRow, AddressTexts) {
    for (unsigned v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        const auto c = static_cast<uint8_t>(255 - v);
        // The product wraps modulo 256, for example 40 * 7 = 280 becomes 24; as 7 is odd, it still
        // takes each byte value once.
        const uint8_t ip[] = {b, c, static_cast<uint8_t>(v * 7), b};
        char dotted[16];
        std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
        EXPECT_EQ(DottedAddress(ip), dotted);
        const uint8_t mac[] = {b, c, static_cast<uint8_t>(v * 7), b, c, 0};
        char hex[18];
        std::snprintf(hex, sizeof hex, "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X", mac[0], mac[1], mac[2],
                      mac[3], mac[4], mac[5]);
        EXPECT_EQ(HardwareAddress(mac), hex);
    }
    const uint8_t ip[] = {0, 10, 255, 1};
    EXPECT_EQ(DottedAddress(ip), "0.10.255.1");
    const uint8_t mac[] = {0x00, 0x1a, 0xFF, 0x02, 0xb0, 0x0c};
    EXPECT_EQ(HardwareAddress(mac), "00:1A:FF:02:B0:0C");
}
