// Opening, receiving from and closing an adapter. The adapter itself is
// opened by a capture helper process, the only part of the program that may
// hold a capture privilege; frames come from it as a pcap stream.
#include "AdapterState.h"
#include "LastError.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::unique_ptr<pcap_t, TPcapClose> ReadStream(TCaptureHelperProcess& Helper) {
    char errbuf[PCAP_ERRBUF_SIZE] = "";
    FILE* stream = Helper.TakeStream();
    std::unique_ptr<pcap_t, TPcapClose> pcap(pcap_fopen_offline(stream, errbuf));
    if (!pcap) {
        std::fclose(stream);
        SetPacketError(std::string("the capture helper sent no frame stream: ") + errbuf);
    }
    return pcap;
}

void CopyFrame(TPacketRecord& Packet, const pcap_pkthdr& Header, const u_char* Data) {
    // Zero after the frame, so a short frame never shows the one before it.
    const uint32_t length = std::min<uint32_t>(Header.caplen, Packet.Length);
    std::memcpy(Packet.Buffer, Data, length);
    if (Packet.Written > length) {
        std::memset(Packet.Buffer + length, 0, Packet.Written - length);
    }
    Packet.Written = length;
}

} // namespace

PAdapter PacketOpenAdapter(const TTovakAdapterRecord* Record) {
    if (Record == nullptr) {
        SetPacketError("invalid argument");
        return nullptr;
    }
    auto adapter = std::make_shared<TPacketAdapter>();
    adapter->Name.assign(Record->Name, strnlen(Record->Name, sizeof Record->Name));
    adapter->Helper = TCaptureHelperProcess::Start(adapter->Name);
    if (!adapter->Helper) {
        return nullptr;
    }
    adapter->Stream = ReadStream(*adapter->Helper);
    if (!adapter->Stream) {
        return nullptr;
    }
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
    if (Adapter->Closed) {
        SetPacketError("adapter closed");
        return 0;
    }
    const std::string error = Adapter->Helper->SetPromiscuous();
    if (!error.empty()) {
        SetPacketError(error);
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
    Packet->Written = Packet->Length; // what it holds is not known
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
        if (!std::exchange(Adapter->Capturing, true)) {
            Adapter->Helper->BeginCapture();
        }
    }
    // Waits for the helper's next frame; the close ends the helper, and with
    // it the stream.
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int status = pcap_next_ex(Adapter->Stream.get(), &header, &data);
    if (status == 1) {
        CopyFrame(*Packet, *header, data);
        *BytesReceived = header->len;
    } else if (Adapter->Closed) {
        SetPacketError("adapter closed");
    } else {
        SetPacketError(Adapter->Helper->EndReason());
    }
    const std::lock_guard lock(Adapter->Lock);
    Adapter->Receiving = false;
    if (Adapter->Closed) {
        // Closed while we were inside: the close left the freeing to us.
        Adapter->Stream.reset();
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
        if (Adapter->Closed) {
            return;
        }
        Adapter->Closed = true;
        Adapter->Helper->End();
        if (!Adapter->Receiving) {
            Adapter->Stream.reset();
        }
        self = std::move(Adapter->Self);
    }
    // Frees the adapter here unless a packet record still refers to it.
}

void PacketFreePacket(PPacket Packet) {
    const std::unique_ptr<TPacketRecord> owned(Packet);
}
