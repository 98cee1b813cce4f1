// What the library keeps behind the engine's two opaque handles.
#pragma once

#include "CaptureHelperProcess.h"
#include "packet32.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <pcap/pcap.h>
#include <string>
#include <type_traits>

struct TPcapClose {
    void operator()(pcap_t* P) const { pcap_close(P); }
};

// One open adapter: its capture helper, and libpcap reading the helper's
// frame stream. It stays alive while the engine holds its handle or any
// packet record allocated on it, so a closed handle remains safe to pass.
struct TPacketAdapter {
    std::string Name;
    std::unique_ptr<TCaptureHelperProcess> Helper;

    // Guards Stream's lifetime against a receive running on another thread:
    // close frees it only when no receive is inside it.
    std::mutex Lock;
    std::unique_ptr<pcap_t, TPcapClose> Stream;
    std::atomic<bool> Closed{false};
    bool Receiving = false;
    bool Capturing = false; // the helper was told to let frames flow

    // The handle's own reference, dropped at close.
    std::shared_ptr<TPacketAdapter> Self;
};

// A receive buffer bound to an adapter. The engine reads Buffer at byte 24.
struct TPacketRecord {
    std::shared_ptr<TPacketAdapter> Adapter;
    uint32_t Length = 0;
    uint8_t* Buffer = nullptr;
    // Bytes past this are zero already: only the library writes the buffer
    // once it is bound, and it zeroes what follows each frame.
    uint32_t Written = 0;
};
static_assert(std::is_standard_layout_v<TPacketRecord>);
static_assert(offsetof(TPacketRecord, Buffer) == PacketBufferOffset);
