// The packet base class, the capture thread and the capture controller.
#pragma once

#include "TThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;

// The driver library's records and handles, opaque to the engine's users.
struct TTovakAdapterRecord;
struct TPacketAdapter;
struct TPacketRecord;
using PAdapter = TPacketAdapter*;
using PPacket = TPacketRecord*;

// The most adapters the sniffer lists.
constexpr int32_t MaxAdapters = 5;
// The capture buffer: the description call may fill all of it; a frame is
// received into its first ReceiveBufferSize bytes.
constexpr uint32_t DescriptionBufferSize = 1521;
constexpr uint32_t ReceiveBufferSize = 1520;
constexpr uint32_t MacAddressSize = 6;

enum TTovakDirection : uint8_t {
    dirOutgoing = 0, // the frame's source is the adapter
    dirIncoming = 1, // the frame's destination is the adapter
    dirNeither = 2,
};

// Ethernet header length; the IPv4 header follows it.
constexpr int EtherHeaderSize = 14;

// The decoded view of one Ethernet frame lying in the capture buffer. Objects
// point into the frame and own nothing.
class TTovakPacketBase {
public:
    // Frame must point to the capture buffer: the decoders read fixed positions
    // up to 88 bytes in, whatever the frame's own length.
    TTovakPacketBase(const uint8_t* LocalMac, const uint8_t* Frame);
    TTovakPacketBase(const TTovakPacketBase&) = delete;
    TTovakPacketBase& operator=(const TTovakPacketBase&) = delete;
    virtual ~TTovakPacketBase() = default;

    const uint8_t* LocalMac() const { return FLocalMac; }
    const uint8_t* Frame() const { return FFrame; }
    const uint8_t* EtherHeader() const { return FEtherHeader; }
    TTovakDirection Direction() const { return FDirection; }
    int32_t EtherType() const { return FEtherType; }
    const uint8_t* EtherData() const { return FEtherData; }

private:
    const uint8_t* FLocalMac;
    const uint8_t* FFrame;
    const uint8_t* FEtherHeader;
    TTovakDirection FDirection{dirNeither};
    int32_t FEtherType;
    const uint8_t* FEtherData;
};

// The capture buffer, one for the program: the adapter's description during
// Start, then every received frame.
extern uint8_t FrameBuffer[DescriptionBufferSize];

// Events are callbacks bound to an object; an empty one is skipped.
using TTovakPacketEvent = std::function<void(int32_t Index, const uint8_t* Frame, int32_t Size,
                                             const TTovakPacketBase& Packet)>;
using TTovakAdapterDescEvent = std::function<void(bool Success, const std::string& Description)>;
using TTovakAdapterAddressEvent = std::function<void(bool Success, const uint8_t* Address)>;
using TTovakFilterEvent = std::function<void(bool Success, int32_t Filter)>;
// A Stop that had to leave its end until a hand-over had returned has ended.
using TTovakStoppedEvent = std::function<void()>;

// Binds a method to the object it is called on.
template <typename T, typename R, typename... Args>
std::function<R(Args...)> Bind(T* Object, R (T::*Method)(Args...)) {
    return [Object, Method](Args... Values) { return (Object->*Method)(Values...); };
}

class TTovakSniffer;

// The capture thread: receives frames and hands each one to the main thread,
// waiting until it has been dealt with. Owns nothing; the sniffer owns it.
class TTovakSnifferThread : public TThread {
public:
    TTovakSnifferThread();

    // The hand-over's main thread side is running.
    bool HandingOver() const { return FHandingOver; }
    // The body ended by itself (a receive failed, or the packet handler
    // threw); EndReason says why. Both are final once Finished().
    bool EndedByItself() const { return FEndedByItself.load(); }
    const std::string& EndReason() const { return FEndReason; }

protected:
    void Execute() override;

private:
    friend class TTovakSniffer;

    void HandOver();
    void HandlePacket();

    const uint8_t* FLocalMac = nullptr;
    PAdapter FAdapter{nullptr};
    PPacket FPacket{nullptr};
    uint32_t FBytesReceived = 0;
    int32_t FPacketIndex = 0;
    TTovakPacketEvent FOnPacket;

    // Main thread only, during a hand-over.
    bool FHandingOver = false;
    bool FHandlerFailed = false;
    // Run at the end of the hand-over in which a stop was asked for.
    std::function<void()> FAfterHandOver;
    // Written before FEndedByItself is set, and read only after.
    std::string FEndReason;
    std::atomic<bool> FEndedByItself{false};
};

// The capture controller: lists the adapters once, runs one capture at a time
// on a capture thread, and hands every frame to OnPacket on the main thread.
class TTovakSniffer {
public:
    TTovakSniffer();
    TTovakSniffer(const TTovakSniffer&) = delete;
    TTovakSniffer& operator=(const TTovakSniffer&) = delete;
    virtual ~TTovakSniffer();

    // At most five names, in the library's order; the index of a name is the
    // index Start takes.
    const std::vector<std::string>& AdapterNames() const;

    // Start copies OnPacket into the capture thread: a new one counts from
    // the next Start on.
    void SetOnPacket(TTovakPacketEvent Event);
    void SetOnAdapterDesc(TTovakAdapterDescEvent Event);
    void SetOnAdapterAddress(TTovakAdapterAddressEvent Event);
    void SetOnFilterSet(TTovakFilterEvent Event);
    // Fired from the event loop when a Stop asked for during a hand-over (or
    // during another Stop's wait) has ended; a Stop that ends before it
    // returns fires nothing.
    void SetOnStopped(TTovakStoppedEvent Event);

    // The sniffer's own six bytes, no copy.
    const uint8_t* GetLocalMac() const;

    bool Start(int32_t Index);
    void Stop();
    // A Stop has been asked for and has not ended yet: it ends once the
    // running hand-over has returned, and then fires OnStopped. Start returns
    // false meanwhile.
    bool Stopping() const;
    // The main thread is inside a hand-over.
    bool HandingOver() const;

    // True once the running or latest capture's thread has ended on its own
    // (a receive failed, or the packet handler threw), with the reason; both
    // are cleared by the next successful Start.
    bool CaptureEnded() const;
    const std::string& CaptureEndReason() const;
    // Why the latest Start returned false for a listed adapter: the driver
    // library's text, empty when it gave none or Start succeeded.
    const std::string& StartFailReason() const;

private:
    void ListAdapters();
    // Fires an adapter event unless it is empty.
    template <typename Event, typename... Args>
    static void Fire(const Event& Handler, Args&&... Values);
    // Stop's wait and releases, once no hand-over is running.
    void FinishStop();
    void FinishStopLater();

    uint8_t FLocalMac[MacAddressSize]{};
    // MaxAdapters records, one after another.
    std::unique_ptr<TTovakAdapterRecord[]> FAdapters;
    std::vector<std::string> FAdapterNames;
    int32_t FAdapterCount = 0;
    PPacket FPacket = nullptr;
    PAdapter FAdapter = nullptr;
    bool FActive = false;
    TTovakPacketEvent FOnPacket;
    std::unique_ptr<TTovakSnifferThread> FThread;
    TTovakAdapterDescEvent FOnAdapterDesc;
    TTovakAdapterAddressEvent FOnAdapterAddress;
    TTovakFilterEvent FOnFilterSet;
    TTovakStoppedEvent FOnStopped;

    // The stop flag is set and the adapter closed; the rest of Stop is due.
    bool FStopping = false;
    // Stop is waiting for the thread; a nested Stop leaves the rest to it.
    bool FWaiting = false;
    // The ended capture's CaptureEnded and CaptureEndReason.
    bool FCaptureEnded = false;
    std::string FCaptureEndReason;
    std::string FStartFailReason;
    // Context of the queued end of a stop asked for during a hand-over;
    // destroying it drops that call.
    std::unique_ptr<QObject> FQueue;
};
