// The capture controller and thread over the scripted driver library, with a
// Qt event loop doing the main thread's side of each hand-over.
#include "CoreApplication.h"
#include "Frames.h"
#include "RunUntil.h"
#include "TovakPacket.h"
#include "Tovakclass.h"
#include "packet32_fake.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstdio>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

using namespace frames;
namespace fake = packet32_fake;
using fake::Call;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// The capture thread has received a frame and waits for its hand-over; the
// main thread has not begun it, since it handled no event meanwhile.
bool HandOverWaits() {
    return WaitUntil([] { return TThread::SynchronizePending(); });
}

// The capture thread waits in a receive with nothing queued: every frame
// queued before has been dealt with.
bool Drained() {
    return RunUntil([] { return fake::WaitForReceiveWaiting(std::chrono::milliseconds(0)); });
}

std::string MacText(const uint8_t* Mac) {
    if (Mac == nullptr) {
        return "nil";
    }
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", Mac[0], Mac[1], Mac[2],
                  Mac[3], Mac[4], Mac[5]);
    return text;
}

// One packet event, kept after the packet itself is gone: its class is stored as a type_index, and
// the frame pointer serves for comparing addresses only, since later frames land in the same
// buffer.
struct Seen {
    int32_t index;
    int32_t size;
    const uint8_t* frame;
    std::type_index type;
};

const fake::Adapter Eth1{"eth1", "Fake Ethernet 1", {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}};

Bytes Tcp() {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP({}, TCP(50000, 443, 1, 2, 0x18)));
}

class Engine : public testing::Test {
protected:
    void SetUp() override {
        App();
        fake::Reset();
        fake::SetAdapters({{"eth0", "", {0x02, 0, 0, 0, 0, 0x10}}, Eth1, {"eth2", "", {}}});
    }
    void TearDown() override {
        // Destroyed before the checks, so that whatever the destructor releases is counted and a
        // leak shows as an open adapter or a live packet.
        sniffer.reset();
        EXPECT_THAT(fake::Misuse(), IsEmpty());
        EXPECT_EQ(fake::OpenAdapters(), 0);
        EXPECT_EQ(fake::LivePackets(), 0);
    }

    // A sniffer whose adapter events go to the fake's log, in their order
    // among the library calls.
    TTovakSniffer& Make(bool WithEvents = true) {
        sniffer = std::make_unique<TTovakSniffer>();
        if (WithEvents) {
            sniffer->SetOnAdapterDesc([](bool Ok, const std::string& Text) {
                fake::Note("desc " + std::to_string(Ok) + " '" + Text + "'");
            });
            sniffer->SetOnAdapterAddress([](bool Ok, const uint8_t* Mac) {
                fake::Note("address " + std::to_string(Ok) + " " + MacText(Mac));
            });
            sniffer->SetOnFilterSet([](bool Ok, int32_t Filter) {
                fake::Note("filter " + std::to_string(Ok) + " " + std::to_string(Filter));
            });
        }
        sniffer->SetOnPacket(Recorder());
        return *sniffer;
    }

    TTovakPacketEvent Recorder() {
        return [this](int32_t Index, const uint8_t* Frame, int32_t Size,
                      const TTovakPacketBase& Packet) {
            fake::Note("packet " + std::to_string(Index));
            seen.push_back({Index, Size, Frame, typeid(Packet)});
            if (onSeen) {
                onSeen();
            }
        };
    }

    std::unique_ptr<TTovakSniffer> sniffer;
    std::vector<Seen> seen;
    std::function<void()> onSeen;
};

// Library calls of a sniffer that is built and started once, without events and receives. The
// first entry comes from the constructor, the rest from Start. The filter 0x20 is the 32 that the
// filter event reports.
std::vector<std::string> StartLog(const std::string& Name) {
    return {"PacketGetAdapterNames(5)", "PacketOpenAdapter(" + Name + ")",
            "PacketAdapterDesc(1521)",  "PacketGetAddress(6)",
            "PacketSetFilter(0x20)",    "PacketAllocatePacket",
            "PacketInitPacket(1520)"};
}

TEST_F(Engine, ListsAtMostFiveNamesOnce) {
    struct Case {
        std::vector<std::string> listed;
        bool fails;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{}, false, {}},
        {{"eth0", "eth1", "eth2"}, false, {"eth0", "eth1", "eth2"}},
        {{"a", "b", "c", "d", "e", "f", "g"}, false, {"a", "b", "c", "d", "e"}},
        {{"eth0", "eth1"}, true, {}},
    };
    for (const auto& c : cases) {
        fake::Reset();
        fake::SetAdapterNames(c.listed);
        if (c.fails) {
            fake::Fail(Call::GetAdapterNames);
        }
        const TTovakSniffer s;
        // The names are read once, in the constructor: asking for them adds no second call to the
        // log.
        EXPECT_EQ(s.AdapterNames(), c.names);
        EXPECT_THAT(fake::Log(), ElementsAre("PacketGetAdapterNames(5)"));
    }
}

TEST_F(Engine, StartOutsideTheListCallsNothing) {
    struct Case {
        int adapters;
        bool listingFails;
        int32_t index;
    };
    // Valid indexes are those of the stored list, not of the driver's: with seven adapters the
    // list ends at 4, so 5 and 6 are refused although the driver has them. After a failed listing
    // even 0 is outside.
    const Case cases[] = {{7, false, -1}, {7, false, 5}, {7, false, 6},
                          {3, false, 3},  {0, false, 0}, {3, true, 0}};
    for (const auto& c : cases) {
        fake::Reset();
        fake::SetAdapterNames(std::vector<std::string>(c.adapters, "eth"));
        if (c.listingFails) {
            fake::Fail(Call::GetAdapterNames);
        }
        TTovakSniffer& s = Make();
        EXPECT_FALSE(s.Start(c.index)) << c.adapters << " adapters, index " << c.index;
        EXPECT_THAT(fake::Log(), ElementsAre("PacketGetAdapterNames(5)"));
    }
}

TEST_F(Engine, StartCallsTheLibraryAndFiresTheEventsInOrder) {
    for (const bool withEvents : {true, false}) {
        fake::Reset();
        fake::SetAdapters({{"eth0", "", {}}, Eth1});
        TTovakSniffer& s = Make(withEvents);
        ASSERT_TRUE(s.Start(1));
        s.Stop();

        std::vector<std::string> expected = StartLog("eth1");
        // Each event directly follows its library call. The positions allow for lines already
        // inserted: the address call moves from index 3 to 4, so its event goes to 5; the filter
        // call moves from 4 to 6, so its event goes to 7.
        if (withEvents) {
            expected.insert(expected.begin() + 3, "desc 1 'Fake Ethernet 1'");
            expected.insert(expected.begin() + 5, "address 1 02:11:22:33:44:55");
            expected.insert(expected.begin() + 7, "filter 1 32");
        }
        expected.insert(expected.end(), {"PacketCloseAdapter", "PacketFreePacket"});
        EXPECT_THAT(fake::LogWithoutReceives(), ElementsAreArray(expected));
        // The description is read into the buffer that later takes the frames, so its text has to
        // be passed on before the capture begins. The address is written straight to the storage
        // GetLocalMac returns.
        EXPECT_EQ(fake::LastBuffer(Call::AdapterDesc), FrameBuffer);
        EXPECT_EQ(fake::LastBuffer(Call::InitPacket), FrameBuffer);
        EXPECT_EQ(fake::LastBuffer(Call::GetAddress), s.GetLocalMac());
        EXPECT_EQ(MacText(s.GetLocalMac()), "02:11:22:33:44:55");
    }
}

TEST_F(Engine, EachFailingStepHasItsEventsAndResult) {
    struct Case {
        Call failing;
        bool started;
        std::vector<std::string> events;
    };
    // Only a failed open or packet allocation makes Start fail; the three steps between report
    // false in their event and the capture goes on. A failed open fires no event, while a failed
    // allocation comes after all three have fired.
    const Case cases[] = {
        {Call::OpenAdapter, false, {}},
        {Call::AdapterDesc, true, {"desc 0 ''", "address 1 02:11:22:33:44:55", "filter 1 32"}},
        {Call::GetAddress, true, {"desc 1 'Fake Ethernet 1'", "address 0 nil", "filter 1 32"}},
        {Call::SetFilter,
         true,
         {"desc 1 'Fake Ethernet 1'", "address 1 02:11:22:33:44:55", "filter 0 32"}},
        {Call::AllocatePacket,
         false,
         {"desc 1 'Fake Ethernet 1'", "address 1 02:11:22:33:44:55", "filter 1 32"}},
    };
    for (const auto& c : cases) {
        SetUp();
        TTovakSniffer& s = Make();
        // An earlier capture on eth0 left its address behind.
        ASSERT_TRUE(s.Start(0));
        s.Stop();
        fake::Fail(c.failing);
        const size_t before = fake::Log().size();

        EXPECT_EQ(s.Start(1), c.started);
        std::vector<std::string> events;
        for (const auto& entry : fake::LogWithoutReceives()) {
            // Library calls begin with a capital Packet, the notes of the events with lower-case
            // words, so the prefix test leaves the events.
            if (entry.rfind("Packet", 0) != 0) {
                events.push_back(entry);
            }
        }
        events.erase(events.begin(), events.begin() + 3); // those of the first Start
        EXPECT_EQ(events, c.events);
        if (c.failing == Call::GetAddress) {
            // A failed read reports nil to the event but leaves the stored address alone, here
            // that of eth0.
            EXPECT_EQ(MacText(s.GetLocalMac()), "02:00:00:00:00:10");
        }
        if (c.failing == Call::AllocatePacket) {
            // Start has to undo its own open when the allocation fails, as no Stop has run since.
            // The sniffer stays usable: with the failure lifted, the next Start succeeds.
            EXPECT_EQ(fake::Log().back(), "PacketCloseAdapter");
            EXPECT_EQ(fake::OpenAdapters(), 0);
            fake::Succeed(c.failing);
            EXPECT_TRUE(s.Start(1));
        }
        s.Stop();
        EXPECT_EQ(fake::OpenAdapters(), 0);
        EXPECT_EQ(fake::LivePackets(), 0);
        EXPECT_GT(fake::Log().size(), before);
    }
}

TEST_F(Engine, AddressIsZeroUntilFirstRead) {
    fake::Fail(Call::GetAddress);
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    EXPECT_EQ(MacText(s.GetLocalMac()), "00:00:00:00:00:00");
    s.Stop();
}

TEST_F(Engine, StartWhileCapturingChangesNothing) {
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    const auto log = fake::LogWithoutReceives();
    EXPECT_FALSE(s.Start(0));
    EXPECT_FALSE(s.Start(1));
    EXPECT_EQ(fake::LogWithoutReceives(), log);

    fake::QueueFrame(Tcp());
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 1; }));
    s.Stop();
}

TEST_F(Engine, StopIdleOrTwiceReleasesNothingAgain) {
    TTovakSniffer& s = Make();
    s.Stop();
    EXPECT_THAT(fake::Log(), ElementsAre("PacketGetAdapterNames(5)"));
    ASSERT_TRUE(s.Start(1));
    ASSERT_TRUE(fake::WaitForReceiveWaiting());
    s.Stop();
    s.Stop();
    EXPECT_EQ(fake::Count(Call::CloseAdapter), 1);
    EXPECT_EQ(fake::Count(Call::FreePacket), 1);
    // CaptureEnded tells of a capture that ended by itself, through a failed receive or a throwing
    // handler; a requested Stop does not set it.
    EXPECT_FALSE(s.CaptureEnded());
}

TEST_F(Engine, DestroyingStopsTheCaptureFirst) {
    // Once while the thread waits for a frame, once while it waits for a
    // hand-over that the destructor still carries out.
    for (const bool handOverWaiting : {false, true}) {
        SetUp();
        Make();
        ASSERT_TRUE(sniffer->Start(1));
        if (handOverWaiting) {
            fake::QueueFrame(Tcp());
            ASSERT_TRUE(HandOverWaits());
        } else {
            ASSERT_TRUE(fake::WaitForReceiveWaiting());
        }
        // The handler refers to the fixture, not to the sniffer, so it can still run for the
        // waiting frame while the sniffer is being destroyed.
        sniffer.reset();
        EXPECT_EQ(fake::OpenAdapters(), 0);
        EXPECT_EQ(fake::LivePackets(), 0);
        EXPECT_EQ(seen.size(), handOverWaiting ? 1u : 0u);
        seen.clear();
    }
}

TEST_F(Engine, IndexCountsFromZeroInEveryCapture) {
    TTovakSniffer& s = Make();
    for (int capture = 0; capture < 2; ++capture) {
        seen.clear();
        ASSERT_TRUE(s.Start(1));
        fake::QueueFrame(Tcp(), 60);
        fake::QueueFrame(Tcp(), 1514);
        fake::QueueFrame(Tcp(), 9000);
        ASSERT_TRUE(RunUntil([&] { return seen.size() == 3; }));
        s.Stop();
        ASSERT_EQ(seen.size(), 3u);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(seen[i].index, i);
            EXPECT_EQ(seen[i].frame, FrameBuffer);
        }
        EXPECT_EQ(seen[0].size, 60);
        EXPECT_EQ(seen[1].size, 1514);
        EXPECT_EQ(seen[2].size, 9000);
    }
}

TEST_F(Engine, EachFrameGetsTheClassThatFitsIt) {
    struct Case {
        const char* what;
        Bytes frame;
        std::type_index type;
    };
    const Case cases[] = {
        {"ARP", Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 1)), typeid(TTovakPacketBase)},
        {"IPv6", Ethernet(LocalMac, PeerMac, 0x86DD, Bytes(40, 6)), typeid(TTovakPacketBase)},
        {"IGMP", Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 2}, Bytes(8, 0))),
         typeid(TTovakIPPacket)},
        {"ICMP", Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(8, 0))),
         typeid(TTovakICMPPacket)},
        {"TCP", Tcp(), typeid(TTovakTCPPacket)},
        {"UDP", Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(53, 5353))),
         typeid(TTovakUDPPacket)},
    };
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    for (const auto& c : cases) {
        fake::QueueFrame(c.frame);
    }
    ASSERT_TRUE(RunUntil([&] { return seen.size() == std::size(cases); }));
    s.Stop();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(seen[i].type, cases[i].type) << cases[i].what;
        EXPECT_EQ(seen[i].size, static_cast<int32_t>(cases[i].frame.size()));
    }
}

// Frames shorter than the 24 bytes the choice reads: the buffer's bytes 12,
// 13 and 23 choose, whatever the size handed over says.
TEST_F(Engine, AShortFrameGetsTheClassOfTheBuffersBytes) {
    const Bytes udp = Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(53, 5353)));
    struct Case {
        const char* what;
        Bytes frame;
        uint32_t wireLength;
        std::type_index type;
    };
    const Case cases[] = {
        {"a full UDP frame first", udp, 0, typeid(TTovakUDPPacket)},
        {"IPv4 header cut before its protocol byte", Bytes(udp.begin(), udp.begin() + 20), 0,
         typeid(TTovakIPPacket)},
        {"the same, said to be longer", Bytes(udp.begin(), udp.begin() + 20), 60,
         typeid(TTovakIPPacket)},
        {"cut right after the protocol byte", Bytes(udp.begin(), udp.begin() + 24), 0,
         typeid(TTovakUDPPacket)},
        {"EtherType half there, the rest zero", Bytes(udp.begin(), udp.begin() + 13), 0,
         typeid(TTovakIPPacket)},
        {"no EtherType at all", Bytes(udp.begin(), udp.begin() + 10), 0, typeid(TTovakPacketBase)},
        {"empty", Bytes(), 0, typeid(TTovakPacketBase)},
    };
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    for (const auto& c : cases) {
        fake::QueueFrame(c.frame, c.wireLength);
    }
    ASSERT_TRUE(RunUntil([&] { return seen.size() == std::size(cases); }));
    s.Stop();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(seen[i].type, cases[i].type) << cases[i].what;
        const uint32_t size = cases[i].wireLength != 0
                                  ? cases[i].wireLength
                                  : static_cast<uint32_t>(cases[i].frame.size());
        EXPECT_EQ(seen[i].size, static_cast<int32_t>(size)) << cases[i].what;
    }
}

TEST_F(Engine, PacketHandlerIsTheOneOfTheStart) {
    TTovakSniffer& s = Make();
    s.SetOnPacket(nullptr);
    ASSERT_TRUE(s.Start(1));
    fake::QueueFrame(Tcp());
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(fake::WaitForDelivered(1));
    s.SetOnPacket(Recorder()); // from the next Start on
    ASSERT_TRUE(Drained());
    EXPECT_EQ(fake::Count(Call::ReceivePacket), 3);
    s.Stop();
    EXPECT_THAT(seen, IsEmpty());

    ASSERT_TRUE(s.Start(1));
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 1; }));
    s.SetOnPacket(nullptr);
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 2; }));
    s.Stop();
}

TEST_F(Engine, FrameArrivingAfterTheStopFlagIsNotHandedOver) {
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    ASSERT_TRUE(fake::WaitForReceiveWaiting());
    // The frame arrives through the closing of the adapter, which Stop does after it has set the
    // stop flag. The thread therefore finds the flag set when the receive returns and drops the
    // frame.
    fake::DeliverOnClose(Tcp());
    s.Stop();
    EXPECT_TRUE(fake::WaitForDelivered(1));
    EXPECT_THAT(seen, IsEmpty());
}

TEST_F(Engine, StopCarriesOutTheHandOverThatWaits) {
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(HandOverWaits());
    fake::QueueFrame(Tcp());
    s.Stop();
    ASSERT_EQ(seen.size(), 1u);
    const auto log = fake::LogWithoutReceives();
    // The adapter is closed before the waiting hand-over runs and the packet is freed after it, as
    // the packet must last until the thread is done with it.
    EXPECT_THAT(std::vector(log.end() - 3, log.end()),
                ElementsAre("PacketCloseAdapter", "packet 0", "PacketFreePacket"));
}

// Stop asked for while a hand-over runs: at once the flag is set and the
// adapter closed, the rest follows once the hand-over has returned.
TEST_F(Engine, StopDuringAHandOverFinishesAfterIt) {
    enum How { Direct, NestedEvents, DuringStopsWait };
    for (const How how : {Direct, NestedEvents, DuringStopsWait}) {
        SetUp();
        seen.clear();
        TTovakSniffer& s = Make();
        int stopped = 0;
        s.SetOnStopped([&] { ++stopped; });
        bool startedInside = true;
        bool stoppingInside = false;
        int freedInside = -1;
        onSeen = [&] {
            if (how == NestedEvents) {
                QMetaObject::invokeMethod(
                    &App(), [&] { s.Stop(); }, Qt::QueuedConnection);
                QCoreApplication::processEvents();
            } else {
                s.Stop();
            }
            s.Stop();
            EXPECT_EQ(fake::Count(Call::CloseAdapter), 1);
            freedInside = fake::Count(Call::FreePacket);
            stoppingInside = s.Stopping();
            startedInside = s.Start(1);
            QCoreApplication::processEvents();
        };
        ASSERT_TRUE(s.Start(1));
        fake::QueueFrame(Tcp());
        fake::QueueFrame(Tcp());
        if (how == DuringStopsWait) {
            ASSERT_TRUE(HandOverWaits());
            s.Stop();
        } else {
            ASSERT_TRUE(RunUntil([&] { return fake::Count(Call::FreePacket) == 1; }));
        }
        EXPECT_EQ(seen.size(), 1u) << how;
        EXPECT_FALSE(startedInside);
        EXPECT_TRUE(stoppingInside);
        EXPECT_EQ(freedInside, 0);
        // Told once when the end had to wait; a Stop that ends itself is not.
        EXPECT_EQ(stopped, how == DuringStopsWait ? 0 : 1) << how;
        EXPECT_FALSE(s.Stopping());
        s.Stop();
        EXPECT_EQ(fake::Count(Call::CloseAdapter), 1);
        EXPECT_EQ(fake::Count(Call::FreePacket), 1);
        EXPECT_EQ(fake::LivePackets(), 0);

        onSeen = nullptr;
        ASSERT_TRUE(s.Start(1)) << how;
        s.Stop();
        QCoreApplication::processEvents();
        EXPECT_EQ(stopped, how == DuringStopsWait ? 0 : 1) << how;
        TearDown();
    }
}

TEST_F(Engine, ThrowingHandlerEndsTheCapture) {
    TTovakSniffer& s = Make();
    onSeen = [] { throw std::runtime_error("Disk full"); };
    ASSERT_TRUE(s.Start(1));
    fake::QueueFrame(Tcp());
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(RunUntil([&] { return s.CaptureEnded(); }));
    EXPECT_EQ(s.CaptureEndReason(), "Disk full");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(fake::Count(Call::ReceivePacket), 1);
    s.Stop();
    EXPECT_TRUE(s.CaptureEnded());
    EXPECT_EQ(s.CaptureEndReason(), "Disk full");
    EXPECT_EQ(fake::Count(Call::FreePacket), 1);

    onSeen = nullptr;
    ASSERT_TRUE(s.Start(1));
    EXPECT_FALSE(s.CaptureEnded());
    EXPECT_EQ(s.CaptureEndReason(), "");
    s.Stop();
}

TEST_F(Engine, FailedReceiveEndsTheThread) {
    TTovakSniffer& s = Make();
    ASSERT_TRUE(s.Start(1));
    fake::QueueFrame(Tcp());
    fake::QueueFailure("network is down");
    fake::QueueFrame(Tcp());
    ASSERT_TRUE(RunUntil([&] { return s.CaptureEnded(); }));
    EXPECT_EQ(s.CaptureEndReason(), "network is down");
    // The thread has ended after the failed call: no call followed it.
    EXPECT_EQ(fake::Count(Call::ReceivePacket), 2);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(s.Start(1));
    s.Stop();
    EXPECT_TRUE(s.CaptureEnded());
    EXPECT_EQ(fake::Count(Call::CloseAdapter), 1);
    EXPECT_EQ(fake::Count(Call::FreePacket), 1);
}

} // namespace
