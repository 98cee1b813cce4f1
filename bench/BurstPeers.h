// What the burst benchmarks share: the burst's frame, the capture end's
// receive count, the engine alone and tcpdump handling the same burst for
// comparison.
#pragma once

#include "Frames.h"
#include "Injector.h"
#include "TestHosts.h"

#include <cstdint>
#include <optional>
#include <string>

// Ethernet, IPv4 and TCP headers and 20 bytes of data: 74 bytes.
frames::Bytes BurstFrame();

// Frames the interface has received so far, in the calling thread's namespace.
uint64_t ReceivedOn(const std::string& Link);

// The engine alone on the capture end: the burst handed over to an empty
// packet handler while the event loop runs. Needs the application object.
struct TEngineBurst {
    uint64_t Sent = 0;
    uint64_t Received = 0; // by the capture end
    uint64_t HandedOver = 0;
    double InjectRate = 0; // frames/s
    double Rate = 0;       // frames/s, first hand-over to last
};
std::optional<TEngineBurst> RunEngineBurst(const TTestHosts& Hosts, const TInjector& Injector,
                                           uint64_t Count);

// tcpdump on the capture end, with the engine's snapshot length and kernel
// buffer, during a burst of Count frames; Print: -n, else -w into /dev/null.
// Returns the frames it handled.
std::optional<uint64_t> RunTcpdump(const TTestHosts& Hosts, const TInjector& Injector,
                                   uint64_t Count, bool Print);
