// Sends crafted Ethernet frames from the injector's end of the test hosts.
#pragma once

#include "Frames.h"
#include "TestHosts.h"

#include <cstdint>

class TInjector {
public:
    // A raw packet socket opened inside the injector's namespace and bound to
    // its end of the pair; it receives nothing. Throws std::runtime_error.
    explicit TInjector(const TTestHosts& Hosts);
    TInjector(const TInjector&) = delete;
    TInjector& operator=(const TInjector&) = delete;
    ~TInjector();

    // One frame, exactly as given; throws on failure.
    void Send(const frames::Bytes& Frame) const;

    // Count copies of Frame, as fast as the kernel takes them, from any thread.
    // Returns the number sent.
    uint64_t SendBurst(const frames::Bytes& Frame, uint64_t Count) const;

private:
    int FSocket = -1;
};
