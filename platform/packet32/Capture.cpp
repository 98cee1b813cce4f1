// Opening, receiving from and closing an adapter over libpcap.
#include "AdapterState.h"
#include "LastError.h"

#include <algorithm>
#include <cstring>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

constexpr int KernelBufferSize = 256 * 1024 * 1024;
// How long a block that is not full waits before the kernel hands it over.
constexpr int BlockTimeoutMs = 10;

std::string ActivateError(pcap_t* Pcap, int Status) {
    switch (Status) {
    case PCAP_ERROR_PERM_DENIED:
        return "permission denied (capturing needs CAP_NET_RAW and CAP_NET_ADMIN)";
    case PCAP_ERROR_NO_SUCH_DEVICE:
        return "no such device";
    default:
        break;
    }
    const char* detail = pcap_geterr(Pcap);
    return detail != nullptr && *detail != '\0' ? detail : pcap_statustostr(Status);
}

std::unique_ptr<pcap_t, TPcapClose> Activate(const std::string& Name) {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    std::unique_ptr<pcap_t, TPcapClose> pcap(pcap_create(Name.c_str(), errbuf));
    if (!pcap) {
        SetPacketError(errbuf);
        return nullptr;
    }
    // Not immediate mode: libpcap then uses the kernel's ring of variable-size
    // blocks, in which a small frame takes little more than its own bytes, so
    // the buffer holds over a million of them while the window catches up
    // (immediate mode gives every frame a slot of the full snapshot length).
    // The kernel hands over a block that is not full after a few milliseconds.
    pcap_set_snaplen(pcap.get(), ReceiveBufferSize);
    pcap_set_buffer_size(pcap.get(), KernelBufferSize);
    pcap_set_timeout(pcap.get(), BlockTimeoutMs);
    const int status = pcap_activate(pcap.get());
    if (status < 0) {
        SetPacketError(ActivateError(pcap.get(), status));
        return nullptr;
    }
    if (pcap_datalink(pcap.get()) != DLT_EN10MB) {
        SetPacketError("not an Ethernet adapter");
        return nullptr;
    }
    return pcap;
}

// Waits for the next frame; 1 with a frame, otherwise a pcap error code.
int NextFrame(TPacketAdapter& Adapter, pcap_pkthdr** Header, const u_char** Data) {
    int status = 0;
    do {
        status = pcap_next_ex(Adapter.Pcap.get(), Header, Data);
    } while (status == 0 && !Adapter.Closed);
    return status == 0 ? PCAP_ERROR_BREAK : status;
}

void CopyFrame(const TPacketRecord& Packet, const pcap_pkthdr& Header, const u_char* Data) {
    // Zero after the frame, so a short frame never shows the one before it.
    const size_t length = std::min<size_t>(Header.caplen, Packet.Length);
    std::memcpy(Packet.Buffer, Data, length);
    std::memset(Packet.Buffer + length, 0, Packet.Length - length);
}

} // namespace

PAdapter PacketOpenAdapter(const TTovakAdapterRecord* Record) {
    if (Record == nullptr) {
        SetPacketError("invalid argument");
        return nullptr;
    }
    auto adapter = std::make_shared<TPacketAdapter>();
    adapter->Name.assign(Record->Name, strnlen(Record->Name, sizeof Record->Name));
    adapter->Pcap = Activate(adapter->Name);
    if (!adapter->Pcap) {
        return nullptr;
    }
    adapter->Index = if_nametoindex(adapter->Name.c_str());
    adapter->Self = adapter;
    return adapter.get();
}

uint32_t PacketSetFilter(PAdapter Adapter, uint32_t Filter) {
    if (Adapter == nullptr) {
        SetPacketError("invalid argument");
        return 0;
    }
    if (Filter != FilterPromiscuous) {
        SetPacketError("unsupported filter");
        return 0;
    }
    const std::lock_guard lock(Adapter->Lock);
    if (Adapter->Closed) {
        SetPacketError("adapter closed");
        return 0;
    }
    // A membership of the socket, not a flag on the interface: the kernel
    // drops it when the socket closes, whatever happens to the program.
    packet_mreq request{};
    request.mr_ifindex = static_cast<int>(Adapter->Index);
    request.mr_type = PACKET_MR_PROMISC;
    if (setsockopt(pcap_fileno(Adapter->Pcap.get()), SOL_PACKET, PACKET_ADD_MEMBERSHIP, &request,
                   sizeof request) != 0) {
        SetPacketError(std::string("cannot set promiscuous mode: ") + std::strerror(errno));
        return 0;
    }
    return 1;
}

PPacket PacketAllocatePacket(PAdapter Adapter) {
    if (Adapter == nullptr || Adapter->Closed) {
        SetPacketError(Adapter == nullptr ? "invalid argument" : "adapter closed");
        return nullptr;
    }
    auto packet = std::make_unique<TPacketRecord>();
    packet->Adapter = Adapter->Self;
    return packet.release();
}

void PacketInitPacket(PPacket Packet, void* Buffer, uint32_t Length) {
    if (Packet == nullptr) {
        return;
    }
    Packet->Buffer = static_cast<uint8_t*>(Buffer);
    Packet->Length = Buffer != nullptr ? Length : 0;
}

// The engine always passes Sync = 1: wait for a frame.
bool PacketReceivePacket(PAdapter Adapter, PPacket Packet, int32_t /*Sync*/,
                         uint32_t* BytesReceived) {
    if (Adapter == nullptr || Packet == nullptr || BytesReceived == nullptr ||
        Packet->Adapter.get() != Adapter || Packet->Buffer == nullptr) {
        SetPacketError("invalid argument");
        return false;
    }
    {
        const std::lock_guard lock(Adapter->Lock);
        if (Adapter->Closed) {
            SetPacketError("adapter closed");
            return false;
        }
        Adapter->Receiving = true;
    }
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int status = NextFrame(*Adapter, &header, &data);
    if (status == 1) {
        CopyFrame(*Packet, *header, data);
        *BytesReceived = header->len;
    } else if (status == PCAP_ERROR_BREAK) {
        SetPacketError("adapter closed");
    } else {
        SetPacketError(pcap_geterr(Adapter->Pcap.get()));
    }
    const std::lock_guard lock(Adapter->Lock);
    Adapter->Receiving = false;
    if (Adapter->Closed) {
        // Closed while we were inside: the close left the freeing to us.
        Adapter->Pcap.reset();
    }
    return status == 1;
}

void PacketCloseAdapter(PAdapter Adapter) {
    if (Adapter == nullptr) {
        return;
    }
    std::shared_ptr<TPacketAdapter> self;
    {
        const std::lock_guard lock(Adapter->Lock);
        Adapter->Closed = true;
        if (Adapter->Receiving) {
            pcap_breakloop(Adapter->Pcap.get());
        } else {
            Adapter->Pcap.reset();
        }
        self = std::move(Adapter->Self);
    }
    // Frees the adapter here unless a packet record still refers to it.
}

void PacketFreePacket(PPacket Packet) {
    const std::unique_ptr<TPacketRecord> owned(Packet);
}
