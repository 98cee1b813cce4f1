// What the library keeps behind the engine's two opaque handles.
#pragma once

#include "packet32.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <pcap/pcap.h>
#include <string>
#include <type_traits>

struct TPcapClose {
    void operator()(pcap_t* p) const { pcap_close(p); }
};

// One open adapter. It stays alive while the engine holds its handle or any
// packet record allocated on it, so a closed handle remains safe to pass.
struct TPacketAdapter {
    std::string Name;
    unsigned Index = 0; // interface index, for the membership call

    // Guards Pcap's lifetime against a receive running on another thread:
    // close frees it only when no receive is inside it.
    std::mutex Lock;
    std::unique_ptr<pcap_t, TPcapClose> Pcap;
    std::atomic<bool> Closed{false};
    bool Receiving = false;

    // The handle's own reference, dropped at close.
    std::shared_ptr<TPacketAdapter> Self;
};

// A receive buffer bound to an adapter. The engine reads Buffer at byte 24.
struct TPacketRecord {
    std::shared_ptr<TPacketAdapter> Adapter;
    uint32_t Length = 0;
    uint8_t* Buffer = nullptr;
};
static_assert(std::is_standard_layout_v<TPacketRecord>);
static_assert(offsetof(TPacketRecord, Buffer) == PacketBufferOffset);
