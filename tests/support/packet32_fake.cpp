/*
 * Implements the Packet* driver calls in memory, so that a test can script what they answer and
 * check afterwards how they were used. The functions in packet32_fake fill one shared Library with
 * adapters, failures and frames; the Packet* functions read it, log each call and record wrong
 * handles as misuse. One mutex guards that state, and one condition variable links a blocked
 * receive with the test thread that queues a frame, closes the adapter or waits for progress.
 * Closed adapters and freed records stay allocated until Reset, which belongs at the start of a
 * test, before its script.
 */
#include "packet32_fake.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// What an adapter handle points to: a copy of the scripted adapter, so a later SetAdapters does
// not change an adapter already open.
struct TPacketAdapter {
    packet32_fake::Adapter adapter;
    bool closed = false;
};

// The buffer pointer must lie exactly PacketBufferOffset bytes into the record, which the
// assertion below enforces; new fields therefore go after it.
struct TPacketRecord {
    uint8_t reserved[PacketBufferOffset];
    uint8_t* buffer;
    uint32_t length;
    TPacketAdapter* adapter;
    bool freed;
};
static_assert(offsetof(TPacketRecord, buffer) == PacketBufferOffset);

namespace packet32_fake {
namespace {

// The listing call and the other calls use different codes: 0x100 is success for
// PacketGetAdapterNames, which fails with 0, but failure for the calls that succeed with 0x101.
// The two equal constants must not be merged.
constexpr uint32_t ListingSuccess = 0x100;
constexpr uint32_t Success = 0x101;
constexpr uint32_t Failure = 0x100;
constexpr uint32_t MacSize = 6; // a hardware address

// One scripted receive: a frame, or a failure with its text.
struct Delivery {
    Bytes frame;
    // 0 means the frame's own size; another value is reported as the received length in its place.
    uint32_t wireLength = 0;
    std::optional<std::string> error;
};

// The queue, the frame for the close and the counters belong to the library as a whole, not to one
// adapter.
struct Library {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Adapter> adapters;
    std::map<Call, std::string> failing;
    std::deque<Delivery> queue;
    std::optional<Delivery> onClose;
    std::vector<std::string> log;
    std::map<Call, const void*> lastBuffer;
    std::vector<std::string> misuse;
    std::vector<std::unique_ptr<TPacketAdapter>> handles;
    std::vector<std::unique_ptr<TPacketRecord>> records;
    // Receives blocked right now; a woken one still counts until it has the mutex again.
    int receivesWaiting = 0;
    // Frames handed out since Reset, the one delivered during a close included; queued failures do
    // not count.
    int delivered = 0;
};

Library& Lib() {
    static Library library;
    return library;
}

// Kept per thread, so a failing receive on one thread does not overwrite the text that another
// thread is about to read.
thread_local std::string lastError;

const char* CallName(Call Which) {
    switch (Which) {
    case Call::GetAdapterNames:
        return "PacketGetAdapterNames";
    case Call::OpenAdapter:
        return "PacketOpenAdapter";
    case Call::AdapterDesc:
        return "PacketAdapterDesc";
    case Call::GetAddress:
        return "PacketGetAddress";
    case Call::SetFilter:
        return "PacketSetFilter";
    case Call::AllocatePacket:
        return "PacketAllocatePacket";
    case Call::InitPacket:
        return "PacketInitPacket";
    case Call::ReceivePacket:
        return "PacketReceivePacket";
    case Call::CloseAdapter:
        return "PacketCloseAdapter";
    case Call::FreePacket:
        return "PacketFreePacket";
    }
    return "?";
}

// Logs the call and tells whether the script makes it fail; with the lock held.
bool Enter(Library& L, Call Which, const std::string& Args = {}) {
    // Logged before the script is consulted, so calls made to fail appear in the log and in Count
    // too.
    L.log.push_back(std::string(CallName(Which)) + (Args.empty() ? "" : "(" + Args + ")"));
    const auto failing = L.failing.find(Which);
    if (failing == L.failing.end()) {
        return false;
    }
    lastError = failing->second;
    return true;
}

void Misused(Library& L, Call Which, const std::string& What) {
    L.misuse.push_back(std::string(CallName(Which)) + ": " + What);
}

// Compares addresses only and never reads through the handle, so a pointer this library did not
// give out can be tested as well.
bool Known(Library& L, const TPacketAdapter* Handle) {
    return std::any_of(L.handles.begin(), L.handles.end(),
                       [&](const auto& H) { return H.get() == Handle; });
}

bool Known(Library& L, const TPacketRecord* Record) {
    return std::any_of(L.records.begin(), L.records.end(),
                       [&](const auto& R) { return R.get() == Record; });
}

// A handle the adapter calls may use: given out and not closed.
bool Usable(Library& L, Call Which, const TPacketAdapter* Handle) {
    // This check comes first because the closed flag may be read only from a handle that is known.
    if (!Known(L, Handle)) {
        Misused(L, Which, "unknown adapter handle");
        return false;
    }
    if (Handle->closed) {
        Misused(L, Which, "closed adapter");
        return false;
    }
    return true;
}

// The frame at the buffer's start and zero after it, as the real library does.
void Deliver(Library& L, TPacketRecord& Record, const Delivery& D, uint32_t* BytesReceived) {
    // A 100-byte frame in a 64-byte buffer is cut to 64 bytes, yet 100 is reported; a 60-byte
    // frame in it is followed by 4 zero bytes, and 60 is reported.
    const size_t copied = std::min<size_t>(D.frame.size(), Record.length);
    std::copy_n(D.frame.begin(), copied, Record.buffer);
    std::fill(Record.buffer + copied, Record.buffer + Record.length, uint8_t{0});
    *BytesReceived = D.wireLength != 0 ? D.wireLength : static_cast<uint32_t>(D.frame.size());
    ++L.delivered;
    L.changed.notify_all();
}

} // namespace

// Destroys every handle and record given out so far, so no receive may still be waiting and no old
// pointer may be used afterwards.
void Reset() {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.adapters.clear();
    l.failing.clear();
    l.queue.clear();
    l.onClose.reset();
    l.log.clear();
    l.lastBuffer.clear();
    l.misuse.clear();
    l.handles.clear();
    l.records.clear();
    l.receivesWaiting = 0;
    l.delivered = 0;
}

void SetAdapters(const std::vector<Adapter>& Adapters) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.adapters = Adapters;
}

void SetAdapterNames(const std::vector<std::string>& Names) {
    std::vector<Adapter> adapters;
    for (const auto& name : Names) {
        Adapter adapter;
        adapter.name = name;
        adapters.push_back(adapter);
    }
    SetAdapters(adapters);
}

// Holds for each later call of this kind until Succeed or Reset. It does not wake a receive that
// already waits, since the script is consulted only on entry; QueueFailure does that.
void Fail(Call Which, const std::string& Error) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.failing[Which] = Error;
}

void Succeed(Call Which) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.failing.erase(Which);
}

void QueueFrame(const Bytes& Frame, uint32_t WireLength) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.queue.push_back({Frame, WireLength, std::nullopt});
    l.changed.notify_all();
}

void QueueFailure(const std::string& Error) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.queue.push_back({{}, 0, Error});
    l.changed.notify_all();
}

void DeliverOnClose(const Bytes& Frame) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.onClose = Delivery{Frame, 0, std::nullopt};
}

// True once a receive is blocked with nothing left to take. The empty queue matters: just after
// QueueFrame the receive still counts as waiting although it has a frame to fetch.
bool WaitForReceiveWaiting(std::chrono::milliseconds Timeout) {
    Library& l = Lib();
    std::unique_lock lock(l.mutex);
    return l.changed.wait_for(lock, Timeout,
                              [&] { return l.receivesWaiting > 0 && l.queue.empty(); });
}

bool WaitForDelivered(int Count, std::chrono::milliseconds Timeout) {
    Library& l = Lib();
    std::unique_lock lock(l.mutex);
    return l.changed.wait_for(lock, Timeout, [&] { return l.delivered >= Count; });
}

std::vector<std::string> Log() {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    return l.log;
}

std::vector<std::string> LogWithoutReceives() {
    std::vector<std::string> log = Log();
    // Drops only entries that read exactly "PacketReceivePacket(1)"; a receive with another Sync
    // value stays. How often a capture loop calls receive depends on timing, so the rest is easier
    // to compare.
    std::erase(log, std::string(CallName(Call::ReceivePacket)) + "(1)");
    return log;
}

void Note(const std::string& Entry) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.log.push_back(Entry);
}

int Count(Call Which) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    const std::string name = CallName(Which);
    // Matches by prefix because entries may carry arguments, as in "PacketSetFilter(0x20)". This
    // works as long as no call's name begins with another's.
    return static_cast<int>(std::count_if(
        l.log.begin(), l.log.end(), [&](const auto& Entry) { return Entry.rfind(name, 0) == 0; }));
}

const void* LastBuffer(Call Which) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    const auto found = l.lastBuffer.find(Which);
    return found != l.lastBuffer.end() ? found->second : nullptr;
}

int OpenAdapters() {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    return static_cast<int>(std::count_if(l.handles.begin(), l.handles.end(),
                                          [](const auto& H) { return !H->closed; }));
}

int LivePackets() {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    return static_cast<int>(
        std::count_if(l.records.begin(), l.records.end(), [](const auto& R) { return !R->freed; }));
}

std::vector<std::string> Misuse() {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    return l.misuse;
}

} // namespace packet32_fake

using namespace packet32_fake;

uint32_t PacketGetAdapterNames(TTovakAdapterRecord* Records, int32_t Count, int32_t* AdapterCount) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    if (Enter(l, Call::GetAdapterNames, std::to_string(Count))) {
        return 0;
    }
    // With three adapters and a Count of 2, two records are filled but 3 is reported below; a
    // negative Count fills none.
    const size_t filled = std::min<size_t>(l.adapters.size(), std::max(Count, 0));
    for (size_t i = 0; i < filled; ++i) {
        TTovakAdapterRecord& record = Records[i];
        // Nonzero filler, so code that relies on the reserved bytes being zero shows up.
        std::fill(std::begin(record.Reserved), std::end(record.Reserved), uint8_t{0xA5});
        std::fill(std::begin(record.Name), std::end(record.Name), '\0');
        // Copying a string this way adds no ending zero; the fill above supplies it, and the last
        // byte is left for it when a long name is cut.
        l.adapters[i].name.copy(record.Name, sizeof record.Name - 1);
    }
    *AdapterCount = static_cast<int32_t>(l.adapters.size());
    return ListingSuccess;
}

PAdapter PacketOpenAdapter(const TTovakAdapterRecord* Record) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    const std::string name(Record->Name, strnlen(Record->Name, sizeof Record->Name));
    if (Enter(l, Call::OpenAdapter, name)) {
        return nullptr;
    }
    const auto found = std::find_if(l.adapters.begin(), l.adapters.end(),
                                    [&](const Adapter& A) { return A.name == name; });
    if (found == l.adapters.end()) {
        lastError = "no such device";
        return nullptr;
    }
    // Each handle is allocated on its own, so its address stays valid while the vector grows.
    l.handles.push_back(std::make_unique<TPacketAdapter>(TPacketAdapter{*found, false}));
    return l.handles.back().get();
}

uint32_t PacketAdapterDesc(PAdapter Adapter, uint8_t* Buffer, uint32_t Size, uint32_t* Length) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    // Noted before the script can fail the call, so LastBuffer also knows the buffers of failed
    // calls.
    l.lastBuffer[Call::AdapterDesc] = Buffer;
    if (Enter(l, Call::AdapterDesc, std::to_string(Size)) ||
        !Usable(l, Call::AdapterDesc, Adapter)) {
        return Failure;
    }
    const packet32_fake::Adapter& a = Adapter->adapter;
    // An adapter scripted without a description is described by its name. The length counts the
    // ending zero: "eth0" gives 5 where it fits.
    const std::string& text = a.description.empty() ? a.name : a.description;
    const size_t copied = std::min<size_t>(text.size(), Size - 1);
    std::copy_n(text.begin(), copied, Buffer);
    Buffer[copied] = 0;
    *Length = static_cast<uint32_t>(copied + 1);
    return Success;
}

uint32_t PacketGetAddress(PAdapter Adapter, uint8_t* Mac, uint32_t Size, uint32_t* Length) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.lastBuffer[Call::GetAddress] = Mac;
    if (Enter(l, Call::GetAddress, std::to_string(Size)) || !Usable(l, Call::GetAddress, Adapter)) {
        return Failure;
    }
    if (Size < MacSize) {
        lastError = "buffer too small";
        return Failure;
    }
    std::copy(Adapter->adapter.mac.begin(), Adapter->adapter.mac.end(), Mac);
    *Length = MacSize;
    return Success;
}

uint32_t PacketSetFilter(PAdapter Adapter, uint32_t Filter) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    char filter[16];
    std::snprintf(filter, sizeof filter, "0x%X", Filter);
    if (Enter(l, Call::SetFilter, filter) || !Usable(l, Call::SetFilter, Adapter)) {
        return Failure;
    }
    return Success;
}

PPacket PacketAllocatePacket(PAdapter Adapter) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    if (Enter(l, Call::AllocatePacket) || !Usable(l, Call::AllocatePacket, Adapter)) {
        return nullptr;
    }
    l.records.push_back(
        std::make_unique<TPacketRecord>(TPacketRecord{{}, nullptr, 0, Adapter, false}));
    return l.records.back().get();
}

void PacketInitPacket(PPacket Packet, void* Buffer, uint32_t Length) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    l.lastBuffer[Call::InitPacket] = Buffer;
    // Called for the log entry; this function has no result through which to report a scripted
    // failure.
    Enter(l, Call::InitPacket, std::to_string(Length));
    if (!Known(l, Packet) || Packet->freed) {
        Misused(l, Call::InitPacket, "unknown or freed packet record");
        return;
    }
    Packet->buffer = static_cast<uint8_t*>(Buffer);
    Packet->length = Length;
}

bool PacketReceivePacket(PAdapter Adapter, PPacket Packet, int32_t Sync, uint32_t* BytesReceived) {
    Library& l = Lib();
    std::unique_lock lock(l.mutex);
    if (Enter(l, Call::ReceivePacket, std::to_string(Sync))) {
        return false;
    }
    if (!Known(l, Adapter) || !Known(l, Packet) || Packet->freed || Packet->buffer == nullptr) {
        Misused(l, Call::ReceivePacket, "unknown adapter, or a record freed or never bound");
        return false;
    }
    for (;;) {
        // Looked at before the queue, so after a close the frames still queued are not delivered;
        // at most the one set by DeliverOnClose is, once.
        if (Adapter->closed) {
            if (l.onClose) {
                Deliver(l, *Packet, *l.onClose, BytesReceived);
                l.onClose.reset();
                return true;
            }
            lastError = "adapter closed";
            return false;
        }
        if (!l.queue.empty()) {
            const Delivery next = l.queue.front();
            l.queue.pop_front();
            if (next.error) {
                lastError = *next.error;
                l.changed.notify_all();
                return false;
            }
            Deliver(l, *Packet, next, BytesReceived);
            return true;
        }
        ++l.receivesWaiting;
        // The mutex is held until the wait releases it, so a test woken here finds this receive
        // really blocked.
        l.changed.notify_all();
        // A wake-up proves nothing by itself, as every change notifies all waiters; the loop
        // therefore checks the closed flag and the queue again.
        l.changed.wait(lock);
        --l.receivesWaiting;
    }
}

void PacketCloseAdapter(PAdapter Adapter) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    Enter(l, Call::CloseAdapter);
    if (!Usable(l, Call::CloseAdapter, Adapter)) {
        return;
    }
    // Only marked, not destroyed: a blocked receive still reads this flag, and a second close can
    // be recorded as misuse.
    Adapter->closed = true;
    // Only a receive waiting now sees the frame that came during the close.
    if (l.receivesWaiting == 0) {
        l.onClose.reset();
    }
    l.changed.notify_all();
}

void PacketFreePacket(PPacket Packet) {
    Library& l = Lib();
    const std::lock_guard lock(l.mutex);
    Enter(l, Call::FreePacket);
    if (!Known(l, Packet) || Packet->freed) {
        Misused(l, Call::FreePacket, "unknown or already freed packet record");
        return;
    }
    // The record itself stays until Reset, so a second free or a later use is recognised by this
    // flag.
    Packet->freed = true;
}

const char* PacketLastError() {
    // The pointer holds only until this thread's next failure replaces the text.
    return lastError.c_str();
}
