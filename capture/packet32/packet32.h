// The driver library as the engine uses it: ten functions, plus the text of
// the latest failure. Two implementations exist: the real one over libpcap
// (platform/packet32) and a scripted one for tests (packet32_fake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// One listed adapter: bytes 0-4 are the library's, 5-264 the display name,
// ended by its first zero byte.
struct TTovakAdapterRecord {
    uint8_t Reserved[5];
    char Name[260];
};
static_assert(sizeof(TTovakAdapterRecord) == 265);

constexpr uint32_t FilterPromiscuous = 0x20; // NDIS packet type: every frame on the medium
constexpr int32_t WaitForFrame = 1;

// Opaque to the engine.
struct TPacketAdapter;
struct TPacketRecord;
using PAdapter = TPacketAdapter*;
using PPacket = TPacketRecord*;

// Byte offset, inside a packet record, of the pointer to the bound buffer.
constexpr size_t PacketBufferOffset = 24;

// The bound buffer, read from the packet record as the engine reads it.
inline uint8_t* PacketBuffer(const TPacketRecord* Packet) {
    uint8_t* buffer = nullptr;
    std::memcpy(&buffer, reinterpret_cast<const uint8_t*>(Packet) + PacketBufferOffset,
                sizeof buffer);
    return buffer;
}

// The "success when the low byte equals 1" results.
inline bool LowByteIsOne(uint32_t Result) {
    return (Result & 0xFF) == 1;
}

// Fills up to Count records; non-zero on success, with *AdapterCount set.
uint32_t PacketGetAdapterNames(TTovakAdapterRecord* Records, int32_t Count, int32_t* AdapterCount);
// nullptr on failure.
PAdapter PacketOpenAdapter(const TTovakAdapterRecord* Record);
// On success (low byte 1) Buffer holds the description, ended by a zero byte.
uint32_t PacketAdapterDesc(PAdapter Adapter, uint8_t* Buffer, uint32_t Size, uint32_t* Length);
// On success (low byte 1) Mac holds the adapter's hardware address.
uint32_t PacketGetAddress(PAdapter Adapter, uint8_t* Mac, uint32_t Size, uint32_t* Length);
// Low byte 1 on success.
uint32_t PacketSetFilter(PAdapter Adapter, uint32_t Filter);
// nullptr on failure.
PPacket PacketAllocatePacket(PAdapter Adapter);
// Binds Buffer, of Length bytes, to the record (the pointer at byte 24).
void PacketInitPacket(PPacket Packet, void* Buffer, uint32_t Length);
// Waits for one frame (Sync = 1) and writes it at the start of the bound
// buffer, zero after it; *BytesReceived is its length on the wire. Returns
// false on failure, and at once once the adapter is closed, also when
// another thread closes it during the wait.
bool PacketReceivePacket(PAdapter Adapter, PPacket Packet, int32_t Sync, uint32_t* BytesReceived);
// Closes the adapter and wakes a receive waiting on it. The handle stays safe
// to pass to PacketReceivePacket, which then fails at once.
void PacketCloseAdapter(PAdapter Adapter);
void PacketFreePacket(PPacket Packet);

// The text of the latest failure on the calling thread ("" when none).
const char* PacketLastError();
