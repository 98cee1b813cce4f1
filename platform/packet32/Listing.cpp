// Adapter listing, description and hardware address: what the kernel and
// libpcap say about an interface, without capturing on it.
#include "AdapterState.h"
#include "LastError.h"
#include "Links.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

namespace {

using TDeviceList = std::unique_ptr<pcap_if_t, decltype(&pcap_freealldevs)>;

// nullopt means failure, with the error already set, so callers only return 0. A success may still
// hold a null list when libpcap finds no device; the loops over it then do not run.
std::optional<TDeviceList> Devices() {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    pcap_if_t* first = nullptr;
    if (pcap_findalldevs(&first, errbuf) != 0) {
        SetPacketError(std::string("cannot list the adapters: ") + errbuf);
        return std::nullopt;
    }
    return TDeviceList(first, pcap_freealldevs);
}

// Copies Text into Buffer of Size bytes, cut to fit and ended by a zero byte;
// returns the bytes written with the zero.
uint32_t CopyText(const std::string& Text, char* Buffer, uint32_t Size) {
    // Size must be at least 1, or Size - 1 wraps around. "eth0" into 4 bytes becomes "eth" and a
    // zero, and 4 is returned.
    const size_t length = std::min<size_t>(Text.size(), Size - 1);
    std::memcpy(Buffer, Text.data(), length);
    Buffer[length] = '\0';
    return static_cast<uint32_t>(length + 1);
}

} // namespace

// Fills at most Count records and reports how many it filled; AdapterCount is written only on
// success. A Count of 0 is valid and reports 0.
uint32_t PacketGetAdapterNames(TTovakAdapterRecord* Records, int32_t Count, int32_t* AdapterCount) {
    if (Records == nullptr || AdapterCount == nullptr || Count < 0) {
        SetPacketError("invalid argument");
        return 0;
    }
    const auto devices = Devices();
    if (!devices) {
        return 0;
    }
    // Only interfaces of this network namespace that carry Ethernet frames:
    // this leaves out "any", loopback and libpcap's pseudo-devices.
    const auto links = Links();
    int32_t filled = 0;
    for (const pcap_if_t* d = devices->get(); d != nullptr && filled < Count; d = d->next) {
        const auto link = links.find(d->name);
        if (link == links.end() || !IsEthernet(link->second)) {
            continue;
        }
        TTovakAdapterRecord& record = Records[filled++];
        std::memset(record.Reserved, 0, sizeof record.Reserved);
        CopyText(d->name, record.Name, sizeof record.Name);
    }
    *AdapterCount = filled;
    return 1;
}

uint32_t PacketAdapterDesc(PAdapter Adapter, uint8_t* Buffer, uint32_t Size, uint32_t* Length) {
    if (Adapter == nullptr || Buffer == nullptr || Size == 0) {
        SetPacketError("invalid argument");
        return 0;
    }
    const auto devices = Devices();
    if (!devices) {
        return 0;
    }
    // The name stands in when libpcap gives the interface no description, or no longer lists it.
    std::string text = Adapter->Name;
    for (const pcap_if_t* d = devices->get(); d != nullptr; d = d->next) {
        if (Adapter->Name == d->name && d->description != nullptr && *d->description != '\0') {
            text = d->description;
        }
    }
    // The count includes the zero byte: "eth0" yields 5 where the buffer has room. CopyText relies
    // on Size 0 having been refused above.
    const uint32_t written = CopyText(text, reinterpret_cast<char*>(Buffer), Size);
    if (Length != nullptr) {
        *Length = written;
    }
    return 1;
}

uint32_t PacketGetAddress(PAdapter Adapter, uint8_t* Mac, uint32_t Size, uint32_t* Length) {
    constexpr uint32_t macSize = std::tuple_size_v<decltype(TLink::Address)>;
    if (Adapter == nullptr || Mac == nullptr || Size < macSize) {
        SetPacketError("invalid argument");
        return 0;
    }
    const auto links = Links();
    const auto link = links.find(Adapter->Name);
    if (link == links.end()) {
        SetPacketError("no such device");
        return 0;
    }
    if (!link->second.HasAddress) {
        SetPacketError("the adapter has no hardware address");
        return 0;
    }
    std::copy(link->second.Address.begin(), link->second.Address.end(), Mac);
    if (Length != nullptr) {
        *Length = macSize;
    }
    return 1;
}
