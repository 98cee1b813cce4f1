#include "PacketRow.h"

#include "TovakPacket.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

void SetNumber(std::string& Cell, uint32_t Value) {
    char digits[10];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), Value).ptr;
    Cell.assign(digits, end);
}

// The bytes from Start up to the first zero byte, one byte one character.
void SetHeaderText(std::string& Cell, const uint8_t* Start, const uint8_t* BufferEnd) {
    const uint8_t* end = Start < BufferEnd ? std::find(Start, BufferEnd, uint8_t{0}) : Start;
    Cell.assign(reinterpret_cast<const char*>(Start), static_cast<size_t>(end - Start));
}

void SetNotApplicable(TPacketRow& Row, std::initializer_list<TPacketRow::Cell> Cells) {
    for (const auto c : Cells) {
        Row.Cells[c] = "n/a";
    }
}

void SetDirection(const TTovakPacketBase& Packet, TPacketRow& Row) {
    switch (Packet.Direction()) {
    case dirIncoming:
        Row.Cells[TPacketRow::IO] = "I";
        Row.ImageIndex = 1;
        break;
    case dirOutgoing:
        Row.Cells[TPacketRow::IO] = "O";
        Row.ImageIndex = 0;
        break;
    case dirNeither:
        Row.Cells[TPacketRow::IO].clear();
        Row.ImageIndex = 0;
        break;
    }
}

// Formatted by hand, not by snprintf: a packet formats two addresses, and
// snprintf's parsing of its format costs more than the rest of the row.
void SetAddress(std::string& Cell, const uint8_t* A) {
    char text[15]; // "255.255.255.255"
    char* out = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            *out++ = '.';
        }
        out = std::to_chars(out, std::end(text), A[i]).ptr;
    }
    Cell.assign(text, out);
}

} // namespace

std::string DottedAddress(const uint8_t* Address) {
    std::string text;
    SetAddress(text, Address);
    return text;
}

std::string HardwareAddress(const uint8_t* Mac) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(17, ':');
    for (size_t i = 0; i < 6; ++i) {
        text[3 * i] = digits[Mac[i] >> 4];
        text[3 * i + 1] = digits[Mac[i] & 0x0F];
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
    const auto matches = [](const std::vector<std::string>& Lines, std::string_view First,
                            std::string_view Second) {
        return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& Line) {
            return Line == First || Line == Second;
        });
    };
    return !matches(PortLines, Row[TPacketRow::Local], Row[TPacketRow::Remote]) &&
           !matches(AddressLines, Row[TPacketRow::Source], Row[TPacketRow::Destination]);
}
