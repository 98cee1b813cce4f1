/*
 * Turns a decoded packet into the texts of its list row and tests those texts against the skip
 * lists. FormatPacketRow fills direction and addresses for every packet, then chooses the other
 * cells by protocol. PassesSkipLists looks only at the finished texts, so a row has to be
 * formatted before it is tested.
 */
#include "PacketRow.h"

#include "TovakPacket.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

void SetNumber(std::string& cell, uint32_t value) {
    // Ten digits hold the largest value, 4294967295; to_chars adds no terminator, so the end
    // pointer sets the length.
    char digits[10];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    cell.assign(digits, end);
}

// The bytes from Start up to the first zero byte, one byte one character.
void SetHeaderText(std::string& cell, const uint8_t* start, const uint8_t* bufferEnd) {
    // A start at or past the buffer's end gives an empty cell instead of a search running out of
    // bounds.
    const uint8_t* end = start < bufferEnd ? std::find(start, bufferEnd, uint8_t{0}) : start;
    cell.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
}

void SetNotApplicable(TPacketRow& row, std::initializer_list<TPacketRow::Cell> cells) {
    for (const auto c : cells) {
        row.Cells[c] = "n/a";
    }
}

void SetDirection(const TTovakPacketBase& packet, TPacketRow& row) {
    switch (packet.Direction()) {
    case dirIncoming:
        row.Cells[TPacketRow::IO] = "I";
        row.ImageIndex = 1;
        break;
    case dirOutgoing:
        row.Cells[TPacketRow::IO] = "O";
        row.ImageIndex = 0;
        break;
    case dirNeither:
        row.Cells[TPacketRow::IO].clear();
        row.ImageIndex = 0;
        break;
    }
}

// Formatted by hand, not by snprintf: a packet formats two addresses, and
// snprintf's parsing of its format costs more than the rest of the row.
void SetAddress(std::string& cell, const uint8_t* a) {
    char text[15]; // "255.255.255.255"
    char* out = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            *out++ = '.';
        }
        out = std::to_chars(out, std::end(text), a[i]).ptr;
    }
    cell.assign(text, out);
}

} // namespace

std::string DottedAddress(const uint8_t* Address) {
    std::string text;
    SetAddress(text, Address);
    return text;
}

std::string HardwareAddress(const uint8_t* Mac) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Starts as 17 colons; each byte overwrites two places, 3i and 3i+1, so the colons at 2, 5, 8,
    // 11 and 14 remain as separators.
    std::string text(17, ':');
    for (size_t i = 0; i < 6; ++i) {
        text[3 * i] = Digits[Mac[i] >> 4];
        text[3 * i + 1] = Digits[Mac[i] & 0x0F];
    }
    return text;
}

void FormatPacketRow(const TTovakIPPacket& Packet, const uint8_t* BufferEnd, TPacketRow& Row) {
    // The row is reused, so texts of the previous packet must go first: the default case below
    // writes no further cells, and they would show through.
    for (auto& cell : Row.Cells) {
        cell.clear();
    }
    SetDirection(Packet, Row);
    SetAddress(Row.Cells[TPacketRow::Source], Packet.SourceAddr());
    SetAddress(Row.Cells[TPacketRow::Destination], Packet.DestAddr());
    // The protocol number alone decides the downcast, so the packet object must really be of the
    // class that matches it.
    switch (Packet.Protocol()) {
    case IPProtoICMP: {
        const auto& icmp = static_cast<const TTovakICMPPacket&>(Packet);
        Row.Cells[TPacketRow::Type] = "ICMP";
        SetNotApplicable(Row, {TPacketRow::Local, TPacketRow::Remote, TPacketRow::Ack,
                               TPacketRow::Seq, TPacketRow::Flag});
        // For ICMP the Data cell holds the code as a number, not payload text.
        SetNumber(Row.Cells[TPacketRow::Data], icmp.ICMPCode());
        break;
    }
    case IPProtoTCP: {
        const auto& tcp = static_cast<const TTovakTCPPacket&>(Packet);
        Row.Cells[TPacketRow::Type] = "TCP";
        SetNumber(Row.Cells[TPacketRow::Local], tcp.SourcePort());
        SetNumber(Row.Cells[TPacketRow::Remote], tcp.DestPort());
        SetNumber(Row.Cells[TPacketRow::Ack], tcp.AckNumber());
        SetNumber(Row.Cells[TPacketRow::Seq], tcp.SeqNumber());
        SetNumber(Row.Cells[TPacketRow::Flag], static_cast<uint32_t>(tcp.FlagValue()));
        SetHeaderText(Row.Cells[TPacketRow::Data], tcp.IPData(), BufferEnd);
        break;
    }
    case IPProtoUDP: {
        const auto& udp = static_cast<const TTovakUDPPacket&>(Packet);
        Row.Cells[TPacketRow::Type] = "UDP";
        SetNumber(Row.Cells[TPacketRow::Local], udp.SourcePort());
        SetNumber(Row.Cells[TPacketRow::Remote], udp.DestPort());
        SetNotApplicable(Row, {TPacketRow::Ack, TPacketRow::Seq, TPacketRow::Flag});
        SetHeaderText(Row.Cells[TPacketRow::Data], udp.IPData(), BufferEnd);
        break;
    }
    default:
        break;
    }
}

bool PassesSkipLists(const TPacketRow& Row, const std::vector<std::string>& PortLines,
                     const std::vector<std::string>& AddressLines) {
    // One match on either side is enough. Since texts are compared, not numbers, a port line "080"
    // does not match port 80, a line "n/a" matches every ICMP row, and an empty line matches rows
    // whose port cells were left empty.
    const auto matches = [](const std::vector<std::string>& lines, std::string_view a,
                            std::string_view b) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line == a || line == b; });
    };
    return !matches(PortLines, Row[TPacketRow::Local], Row[TPacketRow::Remote]) &&
           !matches(AddressLines, Row[TPacketRow::Source], Row[TPacketRow::Destination]);
}
