// The texts of one packet row of the packet list, as the per-packet handler
// shows them, and the skip-list test on them.
#pragma once

#include "TovakPacket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "%u.%u.%u.%u" of four address bytes.
std::string DottedAddress(const uint8_t* Address);
// "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X" of six hardware address bytes.
std::string HardwareAddress(const uint8_t* Mac);

struct TPacketRow {
    // Cells after the caption, in column order: IO, Source, Destination, Type,
    // Local, Remote, Ack, Seq, Flag, Data.
    static constexpr size_t CellCount = 10;
    enum Cell : size_t { IO, Source, Destination, Type, Local, Remote, Ack, Seq, Flag, Data };

    std::array<std::string, CellCount> Cells;
    int ImageIndex = 0;

    std::string_view operator[](Cell C) const { return Cells[C]; }
};

// Formats an IPv4 packet's row. BufferEnd is one past the capture buffer's
// last byte: the Data cell never reads beyond it. Reuses Row's strings so that
// no allocation is needed once they have grown.
void FormatPacketRow(const TTovakIPPacket& Packet, const uint8_t* BufferEnd, TPacketRow& Row);

// False when a line of the port list equals the Local or Remote text, or a
// line of the address list equals the Source or Destination text; compared
// whole, byte for byte.
bool PassesSkipLists(const TPacketRow& Row, const std::vector<std::string>& PortLines,
                     const std::vector<std::string>& AddressLines);
