// A scripted driver library for tests: the functions of packet32.h over
// adapters, failures and frames that the test sets up, with a log of the calls
// in order. Thread-safe: the capture thread receives while the test scripts.
//
// Results, chosen so that a caller reading them the wrong way is caught: the
// listing returns 0x100 on success (non-zero, low byte 0); the calls read by
// their low byte return 0x101 on success and 0x100 on failure.
#pragma once

#include "packet32.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace packet32_fake {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

enum class Call {
    GetAdapterNames,
    OpenAdapter,
    AdapterDesc,
    GetAddress,
    SetFilter,
    AllocatePacket,
    InitPacket,
    ReceivePacket,
    CloseAdapter,
    FreePacket,
};

struct Adapter {
    std::string name;
    std::string description; // empty: the name
    std::array<uint8_t, 6> mac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
};

// Back to no adapters, no failures, no frames and an empty log. Only while no
// capture runs: the handles of earlier calls become invalid.
void Reset();

// What the listing reports, in order; the count is their number, so more than
// five names report a count above five.
void SetAdapters(const std::vector<Adapter>& Adapters);
void SetAdapterNames(const std::vector<std::string>& Names);

// Every later call of Which fails, and PacketLastError() says Error. A failed
// listing writes neither records nor the count.
void Fail(Call Which, const std::string& Error = "scripted failure");
// Later calls of Which succeed again.
void Succeed(Call Which);

// Frames for the receive calls, in order. A receive waits until one is
// queued or the adapter is closed. WireLength 0 means the frame's size.
void QueueFrame(const Bytes& Frame, uint32_t WireLength = 0);
// The next receive after the frames queued before fails with Error.
void QueueFailure(const std::string& Error);
// Handed to a receive waiting when the adapter is closed, as a frame that
// arrives while a stop is under way.
void DeliverOnClose(const Bytes& Frame);

// Waits until a receive call waits with nothing queued; false on timeout.
bool WaitForReceiveWaiting(std::chrono::milliseconds Timeout = 5000ms);
// Waits until Count frames have been delivered in all; false on timeout.
bool WaitForDelivered(int Count, std::chrono::milliseconds Timeout = 5000ms);

// The calls in order, e.g. "PacketOpenAdapter(eth1)", "PacketSetFilter(0x20)",
// with the test's own Note entries among them.
std::vector<std::string> Log();
// The log without the receive calls.
std::vector<std::string> LogWithoutReceives();
void Note(const std::string& Entry);
int Count(Call Which);
// The buffer given to the latest AdapterDesc, GetAddress or InitPacket call.
const void* LastBuffer(Call Which);
// Adapters open and packet records allocated, not yet closed or freed.
int OpenAdapters();
int LivePackets();
// Calls that break the library's rules: closing or freeing twice, using a
// freed record, a handle the library never gave out.
std::vector<std::string> Misuse();

} // namespace packet32_fake
