// The driver library on a real veth pair in the test's own namespaces.
#include "CaptureFixture.h"
#include "Frames.h"
#include "Ip.h"
#include "Processes.h"
#include "RunUntil.h"
#include "packet32.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unistd.h>

using namespace frames;
using namespace std::chrono_literals;

namespace {

constexpr auto Generous = 10s; // proves "no hang", not a speed
constexpr uint8_t Sentinel = 0xA5;
constexpr size_t EtherSize = 14;
// The buffer as the engine gives it to the library.
constexpr int32_t MaxAdapters = 5;
constexpr uint32_t DescriptionBufferSize = 1521;
constexpr uint32_t ReceiveBufferSize = 1520;

struct TReceived {
    bool Ok = false;
    uint32_t Bytes = 0;
    std::string Error;
};

// One adapter opened with a packet record bound to a 1520-byte buffer, as the
// engine binds it; the byte after the bound length must never be written.
struct TCapture {
    PAdapter Adapter = nullptr;
    PPacket Packet = nullptr;
    bool Closed = false;
    std::array<uint8_t, DescriptionBufferSize> Buffer{};

    explicit TCapture(const TTovakAdapterRecord& Record) : Adapter(PacketOpenAdapter(&Record)) {
        // Filled before any receive, so zeros found behind a short frame were written by the
        // library and are not left from the initialiser.
        Buffer.fill(Sentinel);
        if (Adapter != nullptr) {
            // After a failed open Adapter and Packet both stay null, so a test has to check
            // Adapter before it calls Receive.
            Packet = PacketAllocatePacket(Adapter);
            PacketInitPacket(Packet, Buffer.data(), ReceiveBufferSize);
        }
    }
    // A copy would close the adapter and free the record a second time, and its record would still
    // be bound to the Buffer of the first object.
    TCapture(const TCapture&) = delete;
    TCapture& operator=(const TCapture&) = delete;
    // The adapter is closed before the record is freed, so no receive is using the record when it
    // goes.
    ~TCapture() {
        Close();
        PacketFreePacket(Packet);
    }

    // Adapter keeps its value after the close because tests go on to receive on the closed
    // adapter. Closed is what stops the destructor from closing it again.
    void Close() {
        if (Adapter != nullptr && !Closed) {
            PacketCloseAdapter(Adapter);
            Closed = true;
        }
    }

    TReceived Receive() {
        TReceived r;
        r.Ok = PacketReceivePacket(Adapter, Packet, WaitForFrame, &r.Bytes);
        // Copied in the receiving thread straight after the call, so the text belongs to this
        // receive when the test looks at it later.
        r.Error = PacketLastError();
        return r;
    }

    // A receive on another thread, as the capture thread makes it.
    std::future<TReceived> ReceiveAsync() {
        // Receives share one Packet and one Buffer, so the one before must have ended first. The
        // future of std::async waits in its destructor, and in the tests it is destroyed before
        // the TCapture, so a stuck receive would hold up the test until the watchdog acts.
        return std::async(std::launch::async, [this] { return Receive(); });
    }
};

// Removes the pair if a test is still running after its deadline, so that a
// receive waiting for a lost frame fails instead of waiting for ever.
class TWatchdog {
public:
    explicit TWatchdog(TTestHosts& Hosts)
        : FThread([&Hosts](const std::stop_token& Stop) {
              std::mutex m;
              std::condition_variable_any wake;
              std::unique_lock lock(m);
              if (!wake.wait_for(lock, Stop, 30s, [] { return false; }) && !Stop.stop_requested()) {
                  ADD_FAILURE() << "deadline passed; removing the pair";
                  Hosts.DeleteLink();
              }
          }) {}

private:
    // The destructor of std::jthread requests the stop and joins, so destroying the watchdog ends
    // the wait at once.
    std::jthread FThread;
};

// Byte i is Seed + 7 * i modulo 256: seed 31 gives 31, 38, 45. As 7 is odd the values repeat only
// after 256 bytes, so shifted content does not match.
Bytes Pattern(size_t Size, uint8_t Seed) {
    Bytes b(Size);
    for (size_t i = 0; i < Size; ++i) {
        b[i] = static_cast<uint8_t>(Seed + i * 7);
    }
    return b;
}

// An Ethernet frame of exactly Size bytes from the injector's end to Dest.
Bytes FrameOfSize(size_t Size, uint8_t Seed, const Mac& Dest = LocalMac) {
    // Size must be at least 14, as the subtraction is unsigned and would wrap round to a huge
    // payload. Exactly 14 gives a header with no payload.
    return Ethernet(Dest, PeerMac, 0x88B5, Pattern(Size - EtherSize, Seed));
}

} // namespace

class Packet32Test : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        // After a skip or a fatal failure in the base set-up there may be no Hosts to refer to, so
        // the watchdog is left out.
        if (!IsSkipped() && !HasFatalFailure()) {
            Watchdog.emplace(*Hosts);
        }
    }
    void TearDown() override {
        // Joins the watchdog thread before the fixture is taken down, because that thread holds a
        // reference to Hosts and could otherwise delete the link during the teardown.
        Watchdog.reset();
        CaptureFixture::TearDown();
    }

    // The capture end's record, as the listing gives it.
    TTovakAdapterRecord Record() {
        std::array<TTovakAdapterRecord, MaxAdapters> records{};
        // Starts at -1 so that a count the library never wrote cannot pass for a result. The
        // checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
        int32_t count = -1;
        EXPECT_NE(PacketGetAdapterNames(records.data(), MaxAdapters, &count), 0u)
            << PacketLastError();
        EXPECT_EQ(count, 1) << "only the capture end lives in the capture namespace";
        EXPECT_STREQ(records[0].Name, Hosts->CaptureLink().c_str());
        return records[0];
    }

    std::optional<TWatchdog> Watchdog;
};

TEST_F(Packet32Test, ListsTheCaptureEndWithItsDescriptionAndAddress) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();

    std::array<uint8_t, DescriptionBufferSize> text{};
    uint32_t length = 0;
    ASSERT_TRUE(
        LowByteIsOne(PacketAdapterDesc(capture.Adapter, text.data(), text.size(), &length)));
    // A veth has no description of its own: its name stands in.
    EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), Hosts->CaptureLink().c_str());

    std::array<uint8_t, 4> small;
    small.fill(Sentinel);
    // Room for 3 bytes means two characters of the name and the closing zero. The fourth byte lies
    // outside the given size and must keep its sentinel.
    ASSERT_TRUE(LowByteIsOne(PacketAdapterDesc(capture.Adapter, small.data(), 3, &length)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(small.data())),
              Hosts->CaptureLink().substr(0, 2));
    EXPECT_EQ(small[3], Sentinel);

    Mac mac{};
    ASSERT_TRUE(LowByteIsOne(PacketGetAddress(capture.Adapter, mac.data(), mac.size(), &length)));
    EXPECT_EQ(mac, LocalMac);
}

TEST_F(Packet32Test, DeliversFramesInOrderZeroAfterEachAndWithTheirLengthOnTheWire) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    // A long frame first, so a short one after it would show its bytes if
    // the rest of the buffer were not cleared.
    const size_t sizes[] = {3000, 60, 1521, 14, 1520, 74, 1514, 9014};
    std::vector<Bytes> sent;
    for (const size_t size : sizes) {
        // Seeds go 0, 31, 62 up to 217, so each frame has its own content and a swapped or stale
        // one is noticed.
        sent.push_back(FrameOfSize(size, static_cast<uint8_t>(sent.size() * 31)));
        Injector->Send(sent.back());
    }
    for (const Bytes& frame : sent) {
        SCOPED_TRACE("frame of " + std::to_string(frame.size()) + " bytes");
        const TReceived r = capture.Receive();
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.Bytes, frame.size());
        // The 3000-byte frame reports 3000 bytes but leaves 1520 in the buffer, while the 60-byte
        // one must be followed by 1460 zeros. Sizes 1520 and 1521 lie on both sides of the limit.
        const size_t kept = std::min<size_t>(frame.size(), ReceiveBufferSize);
        EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + kept, capture.Buffer.begin()));
        EXPECT_TRUE(std::all_of(capture.Buffer.begin() + kept,
                                capture.Buffer.begin() + ReceiveBufferSize,
                                [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(capture.Buffer[ReceiveBufferSize], Sentinel) << "written beyond the bound length";
    }
}

TEST_F(Packet32Test, PromiscuousFilterShowsFramesForOtherAddresses) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    EXPECT_FALSE(LowByteIsOne(PacketSetFilter(capture.Adapter, 0x01)));
    EXPECT_STREQ(PacketLastError(), "unsupported filter");
    // A refused filter must not have changed the interface on the way.
    EXPECT_EQ(Hosts->CapturePromiscuity(), 0);

    ASSERT_TRUE(LowByteIsOne(PacketSetFilter(capture.Adapter, FilterPromiscuous)))
        << PacketLastError();
    EXPECT_EQ(Hosts->CapturePromiscuity(), 1);
    const Bytes elsewhere = FrameOfSize(100, 9, Mac{0x02, 0x99, 0x88, 0x77, 0x66, 0x55});
    Injector->Send(elsewhere);
    const TReceived r = capture.Receive();
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(std::equal(elsewhere.begin(), elsewhere.end(), capture.Buffer.begin()));

    // The membership belongs to the open adapter and goes with it.
    capture.Close();
    EXPECT_EQ(Hosts->CapturePromiscuity(), 0);
}

TEST_F(Packet32Test, CloseFromAnotherThreadEndsAWaitingReceiveAndLaterOnesAtOnce) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    auto waiting = capture.ReceiveAsync();
    // The 200 ms also give the other thread time to enter the receive, so that the close below
    // meets one that is already waiting.
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "returned with no traffic";
    capture.Close();
    ASSERT_EQ(waiting.wait_for(Generous), std::future_status::ready);
    const TReceived r = waiting.get();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "adapter closed");

    // The capture thread may call once more after the close; a frame that
    // arrives meanwhile changes nothing.
    Injector->Send(FrameOfSize(60, 1));
    auto again = capture.ReceiveAsync();
    ASSERT_EQ(again.wait_for(Generous), std::future_status::ready);
    EXPECT_FALSE(again.get().Ok);
}

TEST_F(Packet32Test, CloseRacingWithTheStartOfAReceiveNeverLeavesItWaiting) {
    const TTovakAdapterRecord record = Record();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TCapture capture(record);
        ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
        auto waiting = capture.ReceiveAsync();
        // The delay grows from 0 to 950 microseconds over the rounds, so the close falls at
        // different moments around the start of the receive.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
        capture.Close();
        ASSERT_EQ(waiting.wait_for(Generous), std::future_status::ready);
        // No frame is sent in this test, so the receive has to fail whichever of the two comes
        // first.
        EXPECT_FALSE(waiting.get().Ok);
    }
}

TEST_F(Packet32Test, ReceiveFailsWithAReasonWhenTheAdapterDisappears) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    auto waiting = capture.ReceiveAsync();
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    Hosts->DeleteLink();
    ASSERT_EQ(waiting.wait_for(Generous), std::future_status::ready);
    const TReceived r = waiting.get();
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error, "");
    // The loss of the device must be distinguishable from a close by the user, which gives this
    // text.
    EXPECT_NE(r.Error, "adapter closed");

    // Once gone, it stays gone: a further receive fails too, without waiting.
    auto again = capture.ReceiveAsync();
    ASSERT_EQ(again.wait_for(Generous), std::future_status::ready);
    EXPECT_FALSE(again.get().Ok);
}

TEST_F(Packet32Test, OpenFailsWithTheReasonWhenTheAdapterIsGone) {
    const TTovakAdapterRecord record = Record();
    Hosts->DeleteLink();
    // The record was taken while the link existed, so it is well formed but names a device that
    // has gone.
    EXPECT_EQ(PacketOpenAdapter(&record), nullptr);
    EXPECT_STREQ(PacketLastError(), "no such device");
    // A failed open must not leave a helper process behind.
    EXPECT_TRUE(CaptureHelpersOf(getpid()).empty());
}

TEST_F(Packet32Test, EachOpenAdapterHasOneHelperUntilItIsClosed) {
    const TTovakAdapterRecord record = Record();
    // Built in place because TCapture can be neither copied nor moved; the optional lets the test
    // choose the moment of destruction.
    std::optional<TCapture> capture(std::in_place, record);
    ASSERT_NE(capture->Adapter, nullptr) << PacketLastError();
    const auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);

    capture->Close();
    // The helper has to be gone when Close returns, not only after the destructor, which finds
    // Closed set and just frees the record.
    EXPECT_TRUE(HasEnded(helpers[0]));
    capture.reset();
    EXPECT_TRUE(CaptureHelpersOf(getpid()).empty());
}

TEST_F(Packet32Test, AHelperThatDiesFailsTheReceiveWithAReason) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    Injector->Send(FrameOfSize(60, 1));
    // One delivered frame proves that the helper was working before it is killed.
    ASSERT_TRUE(capture.Receive().Ok);
    auto waiting = capture.ReceiveAsync();
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    const auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    // SIGKILL cannot be caught, so the helper has no chance to report anything itself and the
    // library must work out the reason from how the process ended.
    kill(helpers[0], SIGKILL);
    ASSERT_EQ(waiting.wait_for(Generous), std::future_status::ready);
    const TReceived r = waiting.get();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "the capture helper stopped: killed by signal 9 (Killed)");

    auto again = capture.ReceiveAsync();
    ASSERT_EQ(again.wait_for(Generous), std::future_status::ready);
    EXPECT_FALSE(again.get().Ok);
}

// A helper that is opened but never asked for frames holds the adapter's
// ring; it does not hold it for long.
TEST_F(Packet32Test, AnIdleHelperEndsByItselfAndSaysWhy) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    const auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    constexpr int lookEveryMs = 50;
    ASSERT_TRUE(WaitUntil([&] { return HasEnded(helpers[0]); },
                          static_cast<int>(std::chrono::milliseconds(Generous).count()),
                          lookEveryMs))
        << "the idle helper is still there";

    auto late = capture.ReceiveAsync();
    ASSERT_EQ(late.wait_for(Generous), std::future_status::ready);
    const TReceived r = late.get();
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, "the capture helper stopped: not told to capture within 5 s");
}

// Another interface takes the opened one's name before promiscuous mode is
// asked for: the mode still goes to the interface being captured.
TEST_F(Packet32Test, PromiscuousModeGoesToTheOpenedInterfaceAfterARename) {
    TCapture capture(Record());
    ASSERT_NE(capture.Adapter, nullptr) << PacketLastError();
    const std::string opened = Hosts->CaptureLink();
    Hosts->RenameCaptureLink(opened + "r");
    IpOrThrow({"-n", Hosts->CaptureNamespace(), "link", "add", opened, "type", "veth", "peer",
               "name", opened + "p"});

    ASSERT_TRUE(LowByteIsOne(PacketSetFilter(capture.Adapter, FilterPromiscuous)))
        << PacketLastError();
    EXPECT_EQ(Hosts->CapturePromiscuity(), 1);
    EXPECT_EQ(Hosts->Promiscuity(opened), 0);
    const Bytes elsewhere = FrameOfSize(100, 3, Mac{0x02, 0x99, 0x88, 0x77, 0x66, 0x55});
    Injector->Send(elsewhere);
    const TReceived r = capture.Receive();
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(std::equal(elsewhere.begin(), elsewhere.end(), capture.Buffer.begin()));
}
