#include "Tovakclass.h"

#include "Protohdr.h"
#include "TovakPacket.h"
#include "packet32.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <exception>

TTovakPacketBase::TTovakPacketBase(const uint8_t* LocalMac, const uint8_t* Frame)
    : FLocalMac(LocalMac), FFrame(Frame), FEtherHeader(Frame), FEtherType(GetNetWord(Frame + 12)),
      FEtherData(Frame + EtherHeaderSize) {
    // Destination first: a frame from the adapter to itself counts as incoming.
    if (std::memcmp(LocalMac, Frame, MacAddressSize) == 0) {
        FDirection = dirIncoming;
    } else if (std::memcmp(LocalMac, Frame + MacAddressSize, MacAddressSize) == 0) {
        FDirection = dirOutgoing;
    }
}

uint8_t FrameBuffer[DescriptionBufferSize];

// The capture thread.

TTovakSnifferThread::TTovakSnifferThread() = default;

void TTovakSnifferThread::Execute() {
    if (FAdapter == nullptr || FPacket == nullptr) {
        return;
    }
    FPacketIndex = 0;
    while (!Terminated()) {
        const bool received = PacketReceivePacket(FAdapter, FPacket, WaitForFrame, &FBytesReceived);
        // Stop may have come during the receive, so the flag is tested again; a frame that arrived
        // meanwhile is dropped.
        if (received && !Terminated()) {
            // Synchronize returns only after HandOver has run, so the next receive cannot
            // overwrite FrameBuffer while a handler reads it.
            Synchronize([this] { HandOver(); });
        }
        FPacketIndex = FPacketIndex + 1;
        // A receive that Stop did not cause fails again at once: end instead.
        if (!received && !Terminated()) {
            const char* const error = PacketLastError();
            FEndReason = *error != '\0' ? error : "the adapter stopped delivering frames";
            FEndedByItself.store(true);
            return;
        }
        // Set by HandOver on the main thread; this read needs no lock because Synchronize has
        // returned by now.
        if (FHandlerFailed) {
            FEndedByItself.store(true);
            return;
        }
    }
}

// The main thread's side of a hand-over. What the handler throws ends the
// capture here, so that the capture thread is never left waiting and the
// window can say why the capture ended.
void TTovakSnifferThread::HandOver() {
    FHandingOver = true;
    try {
        HandlePacket();
    } catch (const std::exception& error) {
        FHandlerFailed = true;
        FEndReason = error.what();
    } catch (...) {
        FHandlerFailed = true;
        FEndReason = "the packet handler failed";
    }
    FHandingOver = false;
    // The capture thread still waits for this call to return, so the callback may only queue work;
    // waiting for the thread here would deadlock.
    if (FAfterHandOver) {
        FAfterHandOver();
    }
}

void TTovakSnifferThread::HandlePacket() {
    if (FPacket == nullptr) {
        return;
    }
    const uint8_t* const frame = PacketBuffer(FPacket);
    DecodeFrame(FLocalMac, frame, [&](const TTovakPacketBase& Packet) {
        if (FOnPacket) {
            FOnPacket(FPacketIndex, frame, static_cast<int32_t>(FBytesReceived), Packet);
        }
    });
}

// The capture controller.

TTovakSniffer::TTovakSniffer()
    : FAdapters(std::make_unique<TTovakAdapterRecord[]>(MaxAdapters)),
      FQueue(std::make_unique<QObject>()) {
    ListAdapters();
    FActive = false;
}

TTovakSniffer::~TTovakSniffer() {
    Stop();
}

void TTovakSniffer::ListAdapters() {
    if (PacketGetAdapterNames(FAdapters.get(), MaxAdapters, &FAdapterCount) == 0) {
        return;
    }
    const int32_t listed = std::min(FAdapterCount, MaxAdapters);
    for (int32_t i = 0; i < listed; ++i) {
        const char* const name = FAdapters[i].Name;
        // The bounded length keeps a name that fills its array without a terminator from being
        // read past the end.
        FAdapterNames.emplace_back(name, strnlen(name, sizeof FAdapters[i].Name));
    }
}

const std::vector<std::string>& TTovakSniffer::AdapterNames() const {
    return FAdapterNames;
}

void TTovakSniffer::SetOnPacket(TTovakPacketEvent Event) {
    FOnPacket = std::move(Event);
}

void TTovakSniffer::SetOnAdapterDesc(TTovakAdapterDescEvent Event) {
    FOnAdapterDesc = std::move(Event);
}

void TTovakSniffer::SetOnAdapterAddress(TTovakAdapterAddressEvent Event) {
    FOnAdapterAddress = std::move(Event);
}

void TTovakSniffer::SetOnFilterSet(TTovakFilterEvent Event) {
    FOnFilterSet = std::move(Event);
}

void TTovakSniffer::SetOnStopped(TTovakStoppedEvent Event) {
    FOnStopped = std::move(Event);
}

bool TTovakSniffer::Stopping() const {
    return FActive && FStopping;
}

bool TTovakSniffer::HandingOver() const {
    return FThread && FThread->HandingOver();
}

const uint8_t* TTovakSniffer::GetLocalMac() const {
    return FLocalMac;
}

template <typename Event, typename... Args>
void TTovakSniffer::Fire(const Event& Handler, Args&&... Values) {
    if (Handler) {
        Handler(std::forward<Args>(Values)...);
    }
}

// Once the adapter is open, only a failed packet allocation makes this return false; failures of
// the description, address or filter go to their events and the capture still starts.
bool TTovakSniffer::Start(int32_t Index) {
    // A capture whose thread ended by itself still counts as active: Stop must run before the next
    // Start.
    if (FActive) {
        return false;
    }
    if (Index < 0 || Index >= std::min(FAdapterCount, MaxAdapters)) {
        return false;
    }
    FStartFailReason.clear();
    FAdapter = PacketOpenAdapter(&FAdapters[Index]);
    if (FAdapter == nullptr) {
        FStartFailReason = PacketLastError();
        return false;
    }
    // An adapter event that throws must not leave the adapter open.
    struct CloseUnlessKept {
        PAdapter adapter;
        ~CloseUnlessKept() {
            if (adapter != nullptr) {
                PacketCloseAdapter(adapter);
            }
        }
    } guard{FAdapter};

    uint32_t length;
    if (LowByteIsOne(PacketAdapterDesc(FAdapter, FrameBuffer, DescriptionBufferSize, &length))) {
        const auto* text = reinterpret_cast<const char*>(FrameBuffer);
        // Copied out now, since received frames will overwrite the same buffer.
        Fire(FOnAdapterDesc, true, std::string(text, strnlen(text, DescriptionBufferSize)));
    } else {
        Fire(FOnAdapterDesc, false, std::string());
    }
    if (LowByteIsOne(PacketGetAddress(FAdapter, FLocalMac, MacAddressSize, &length))) {
        Fire(FOnAdapterAddress, true, static_cast<const uint8_t*>(FLocalMac));
    } else {
        Fire(FOnAdapterAddress, false, static_cast<const uint8_t*>(nullptr));
    }
    const bool filterSet = LowByteIsOne(PacketSetFilter(FAdapter, FilterPromiscuous));
    Fire(FOnFilterSet, filterSet, static_cast<int32_t>(FilterPromiscuous));

    FPacket = PacketAllocatePacket(FAdapter);
    if (FPacket == nullptr) {
        FStartFailReason = PacketLastError();
        return false; // the guard closes the adapter
    }
    // From here on Stop closes the adapter, so the guard lets go of it.
    guard.adapter = nullptr;
    PacketInitPacket(FPacket, FrameBuffer, ReceiveBufferSize);
    FActive = true;

    FThread = std::make_unique<TTovakSnifferThread>();
    FThread->FLocalMac = FLocalMac;
    FThread->FAdapter = FAdapter;
    FThread->FPacket = FPacket;
    // The thread gets its own copy: a handler set during a capture takes effect at the next Start.
    FThread->FOnPacket = FOnPacket;
    FCaptureEnded = false;
    FCaptureEndReason.clear();
    // Execute reads these fields without a lock and returns at once on a null adapter or packet,
    // so they are set before the thread runs.
    FThread->Resume();
    return true;
}

// A stop asked for during a hand-over cannot wait there, since the capture
// thread waits for that very hand-over: it sets the flag and closes the
// adapter at once, and the rest follows once the hand-over has returned.
void TTovakSniffer::Stop() {
    if (!FActive) {
        return;
    }
    if (!FStopping) {
        FStopping = true;
        // The flag goes first: if a receive failed because of the close while Terminated() was
        // still false, Execute would record it as a capture that ended by itself.
        FThread->Terminate();
        PacketCloseAdapter(FAdapter);
    }
    if (FWaiting) {
        return; // the Stop that waits finishes it
    }
    if (FThread->HandingOver()) {
        FThread->FAfterHandOver = [this] { FinishStopLater(); };
        return;
    }
    FinishStop();
}

void TTovakSniffer::FinishStopLater() {
    QMetaObject::invokeMethod(
        FQueue.get(),
        [this] {
            // Another Stop may have finished the job before this queued call runs, and a new
            // capture may even have started; FStopping is then false and nothing happens.
            if (FActive && FStopping && !FWaiting) {
                FinishStop();
                // FActive is already false here, so the handler can call Start.
                Fire(FOnStopped);
            }
        },
        Qt::QueuedConnection);
}

// The thread may use the packet until WaitFor returns, so it is freed after that; the end reason
// is copied before reset destroys the thread object holding it.
void TTovakSniffer::FinishStop() {
    FWaiting = true;
    FThread->WaitFor();
    FWaiting = false;
    PacketFreePacket(FPacket);
    FCaptureEnded = FThread->EndedByItself();
    FCaptureEndReason = FCaptureEnded ? FThread->EndReason() : std::string();
    FThread.reset();
    FStopping = false;
    FActive = false;
}

const std::string& TTovakSniffer::StartFailReason() const {
    return FStartFailReason;
}

bool TTovakSniffer::CaptureEnded() const {
    // While the thread object exists its own result counts, and only once it has finished; after
    // FinishStop the saved copy answers.
    return FThread ? FThread->Finished() && FThread->EndedByItself() : FCaptureEnded;
}

const std::string& TTovakSniffer::CaptureEndReason() const {
    return FThread && FThread->Finished() && FThread->EndedByItself() ? FThread->EndReason()
                                                                      : FCaptureEndReason;
}
