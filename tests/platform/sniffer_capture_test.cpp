// The capture controller and thread on a real veth pair in the test's own
// namespaces, with a Qt event loop doing the main thread's side.
#include "CaptureFixture.h"
#include "CoreApplication.h"
#include "FileBytes.h"
#include "Frames.h"
#include "Processes.h"
#include "RunUntil.h"
#include "TovakPacket.h"
#include "Tovakclass.h"

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <typeindex>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace frames;
using namespace std::chrono_literals;

namespace {

// One packet as the callback got it. Size is the length the sniffer reports, while Frame holds
// only the bytes that fit the receive buffer, so the two differ for a long frame.
struct TSeen {
    int32_t Index;
    int32_t Size;
    Bytes Frame;
    std::type_index Type;
    TTovakDirection Direction;
};

// What one sent frame should arrive as. Index and size are not listed, since they follow from the
// position in the list and from the frame.
struct TExpected {
    Bytes Frame;
    std::type_index Type;
    TTovakDirection Direction;
};

constexpr Mac Elsewhere{0x02, 0x99, 0x88, 0x77, 0x66, 0x55};

// The source is the peer's address throughout, so Dest decides the direction: LocalMac gives
// dirIncoming, another address dirNeither.
Bytes IPv4Frame(uint8_t Protocol, const Bytes& Payload, const Mac& Dest = LocalMac) {
    IPv4Header header;
    header.protocol = Protocol;
    return Ethernet(Dest, PeerMac, 0x0800, IP(header, Payload));
}

} // namespace

class SnifferCaptureTest : public CaptureFixture {
protected:
    void SetUp() override {
        App();
        CaptureFixture::SetUp();
    }

    // Frames reach OnPacket as copies; the buffer is reused after each.
    void Record(TTovakSniffer& Sniffer) {
        // Seen has no lock: the tests read it while they wait, so the callback has to run on the
        // test's own thread, from its event loop. The callback also holds this fixture, which
        // outlives the sniffer local to each test.
        Sniffer.SetOnPacket([this](int32_t Index, const uint8_t* Frame, int32_t Size,
                                   const TTovakPacketBase& Packet) {
            // Size can be larger than the buffer, and copying that many bytes would read past its
            // end.
            const auto kept = std::min<int32_t>(Size, ReceiveBufferSize);
            Seen.push_back(
                {Index, Size, Bytes(Frame, Frame + kept), typeid(Packet), Packet.Direction()});
        });
    }

    std::vector<TSeen> Seen;
};

TEST_F(SnifferCaptureTest, HandsInjectedFramesOverInOrderWithTheirClasses) {
    TTovakSniffer sniffer;
    // Start(0) below takes its index from this list, so the capture end must be the only entry.
    ASSERT_EQ(sniffer.AdapterNames(), std::vector<std::string>{Hosts->CaptureLink()});
    std::string description;
    bool addressRead = false;
    bool filterSet = false;
    // These callbacks are set before Start because Start itself makes the calls: their results are
    // checked right after it, with no event loop run in between.
    sniffer.SetOnAdapterDesc([&](bool Success, const std::string& Text) {
        EXPECT_TRUE(Success);
        description = Text;
    });
    sniffer.SetOnAdapterAddress([&](bool Success, const uint8_t*) { addressRead = Success; });
    sniffer.SetOnFilterSet([&](bool Success, int32_t Filter) {
        EXPECT_EQ(Filter, 0x20);
        filterSet = Success;
    });
    Record(sniffer);
    ASSERT_TRUE(sniffer.Start(0)) << sniffer.StartFailReason();
    EXPECT_EQ(description, Hosts->CaptureLink());
    EXPECT_TRUE(addressRead);
    EXPECT_TRUE(filterSet);
    EXPECT_TRUE(std::equal(LocalMac.begin(), LocalMac.end(), sniffer.GetLocalMac()));

    // The protocol number picks the class: 6 TCP, 17 UDP, 1 ICMP, and another one, such as 2, the
    // plain IP packet. A frame that is not IP, here type 0x0806, stays a TTovakPacketBase. The
    // broadcast frame is not addressed to the local MAC, so it counts as dirNeither.
    const std::vector<TExpected> sent{
        {IPv4Frame(6, TCP(50000, 443, 1, 2, 0x18, {'h', 'i'})), typeid(TTovakTCPPacket),
         dirIncoming},
        {IPv4Frame(17, UDP(53, 40000, Bytes(300, 0x33))), typeid(TTovakUDPPacket), dirIncoming},
        {IPv4Frame(1, ICMP(8, 0)), typeid(TTovakICMPPacket), dirIncoming},
        {IPv4Frame(2, Bytes(8, 0x11)), typeid(TTovakIPPacket), dirIncoming},
        {Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 0x01)), typeid(TTovakPacketBase),
         dirNeither},
        // Seen only because the adapter is promiscuous.
        {IPv4Frame(6, TCP(1, 2, 3, 4, 0x02), Elsewhere), typeid(TTovakTCPPacket), dirNeither},
    };
    for (const TExpected& e : sent) {
        Injector->Send(e.Frame);
    }
    // Waits with >= so that a surplus frame ends the wait too and is then reported by the exact
    // count after Stop.
    ASSERT_TRUE(RunUntil([&] { return Seen.size() >= sent.size(); })) << Seen.size() << " frames";
    sniffer.Stop();
    ASSERT_EQ(Seen.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(Seen[i].Index, static_cast<int32_t>(i));
        EXPECT_EQ(Seen[i].Size, static_cast<int32_t>(sent[i].Frame.size()));
        EXPECT_EQ(Seen[i].Frame, sent[i].Frame);
        EXPECT_EQ(Seen[i].Type, sent[i].Type);
        EXPECT_EQ(Seen[i].Direction, sent[i].Direction);
    }
    // CaptureEnded tells of a capture that ended by itself; an ordinary Stop does not count as
    // one.
    EXPECT_FALSE(sniffer.CaptureEnded());
}

TEST_F(SnifferCaptureTest, StopWithNoTrafficReturnsAtOnce) {
    TTovakSniffer sniffer;
    Record(sniffer);
    ASSERT_TRUE(sniffer.Start(0)) << sniffer.StartFailReason();
    // Gives the capture thread time to get into its receive, so that Stop has to end one that is
    // really waiting.
    QTest::qWait(200);
    const auto before = std::chrono::steady_clock::now();
    sniffer.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s) << "Stop hung on the receive";
    EXPECT_TRUE(Seen.empty());
    EXPECT_FALSE(sniffer.CaptureEnded());
}

TEST_F(SnifferCaptureTest, CaptureEndsWithTheReasonWhenTheAdapterDisappears) {
    TTovakSniffer sniffer;
    Record(sniffer);
    ASSERT_TRUE(sniffer.Start(0)) << sniffer.StartFailReason();
    // A delivered frame proves that the capture was running, so its end can only come from what is
    // done next.
    Injector->Send(IPv4Frame(17, UDP(1, 2)));
    ASSERT_TRUE(RunUntil([&] { return Seen.size() == 1; }));
    Hosts->DeleteLink();
    ASSERT_TRUE(RunUntil([&] { return sniffer.CaptureEnded(); })) << "the capture thread goes on";
    EXPECT_EQ(sniffer.CaptureEndReason(), "The interface disappeared");
    sniffer.Stop();
    // Stop must not wipe out the reason, which can still be asked for afterwards.
    EXPECT_TRUE(sniffer.CaptureEnded());
    EXPECT_EQ(sniffer.CaptureEndReason(), "The interface disappeared");
    EXPECT_EQ(Seen.size(), 1u);
}

TEST_F(SnifferCaptureTest, AHelperThatDiesEndsTheCaptureWithTheReason) {
    TTovakSniffer sniffer;
    Record(sniffer);
    ASSERT_TRUE(sniffer.Start(0)) << sniffer.StartFailReason();
    Injector->Send(IPv4Frame(17, UDP(1, 2)));
    ASSERT_TRUE(RunUntil([&] { return Seen.size() == 1; }));
    const auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    // SIGKILL cannot be caught, so the helper has no chance to report anything; the reason has to
    // be made from the way the process ended.
    kill(helpers[0], SIGKILL);
    ASSERT_TRUE(RunUntil([&] { return sniffer.CaptureEnded(); })) << "the capture thread goes on";
    EXPECT_EQ(sniffer.CaptureEndReason(),
              "the capture helper stopped: killed by signal 9 (Killed)");
    sniffer.Stop();
    EXPECT_EQ(Seen.size(), 1u);
}

TEST_F(SnifferCaptureTest, NoHelperOutlivesTheCaptureOrTheSniffer) {
    // Held in an optional so that the test can destroy the sniffer in the middle of a capture.
    std::optional<TTovakSniffer> sniffer(std::in_place);
    ASSERT_TRUE(sniffer->Start(0)) << sniffer->StartFailReason();
    auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    sniffer->Stop();
    // The test itself does not wait here, so Stop must return only after the helper has ended. The
    // destructor is held to the same below.
    EXPECT_TRUE(HasEnded(helpers[0]));

    ASSERT_TRUE(sniffer->Start(0)) << sniffer->StartFailReason();
    // The second start has a helper of its own, so the process is looked up again.
    helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    sniffer.reset(); // destroyed during the capture
    EXPECT_TRUE(HasEnded(helpers[0]));
}

// The helper as run.sh sets it up captures for the user who built it, and
// for root, and for nobody else; a group may be let in. Before that, the
// start says what is missing and what to run.
TEST_F(SnifferCaptureTest, TheSetUpHelperCapturesOnlyForItsOwnerRootAndAGroup) {
    const TProgramFolder folder; // nobody's, as a build of nobody's would be
    // Works on copies, because the modes and capabilities are changed below and the built programs
    // must stay as they are.
    const std::string probe = folder.Copy(START_PROBE);
    const std::string helper = folder.Copy(CAPTURE_HELPER);
    EXPECT_EQ(RunUnprivileged(probe, {}),
              "permission denied: the capture helper " + helper +
                  " needs the CAP_NET_RAW capability; as root, run: chmod 0700 " + helper +
                  " && setcap cap_net_raw=ep " + helper + "\n");

    // As an earlier setup left it: any user could capture.
    const TUser stranger{61001, 61001, {}};
    SetFileCapabilities(helper, "cap_net_raw=ep");
    EXPECT_EQ(RunAs(stranger, probe, {}), "started\n");

    const TUser root{0, 0, {}};
    const std::string refused =
        "permission denied: this user may not run the capture helper " + helper + "\n";
    // From here the file mode decides who may run the helper: its owner and root still start a
    // capture, and the stranger who could a moment ago is refused.
    SetUpCapturePrivileges(folder.Path());
    using TCases = std::vector<std::pair<TUser, std::string>>;
    for (const auto& [user, shown] :
         TCases{{Nobody, "started\n"}, {stranger, refused}, {root, "started\n"}}) {
        EXPECT_EQ(RunAs(user, probe, {}), shown) << "user " << user.Uid;
    }

    constexpr gid_t captureGroup = 61100;
    // The member's own group is 61002 and only the additional one matches, so the start must
    // honour additional groups as well.
    const TUser member{61002, 61002, {captureGroup}};
    SetUpCapturePrivileges(folder.Path(), std::to_string(captureGroup));
    for (const auto& [user, shown] :
         TCases{{Nobody, "started\n"}, {member, "started\n"}, {stranger, refused}}) {
        EXPECT_EQ(RunAs(user, probe, {}), shown) << "user " << user.Uid;
    }
}

// A helper that ends before it says it is ready ends the start at once, and
// the start tells how it ended.
TEST_F(SnifferCaptureTest, AHelperThatEndsBeforeItIsReadyFailsTheStartAtOnceSayingHow) {
    // The third script writes to descriptor 0, over which the start hears from its helper. The
    // words "failed other" are taken off, and the rest is shown in place of the exit status 1.
    const std::pair<std::string, std::string> cases[] = {
        {"exit 3", "the capture helper stopped with exit status 3"},
        {"kill -KILL $$", "the capture helper stopped: killed by signal 9 (Killed)"},
        {"echo 'failed other cannot map the ring' >&0; exit 1", "cannot map the ring"},
    };
    for (const auto& [script, shown] : cases) {
        SCOPED_TRACE(script);
        const TProgramFolder folder;
        const std::string probe = folder.Copy(START_PROBE);
        PutBytes(folder.Path() + "/sniffer-capture", "#!/bin/sh\n" + script + "\n");
        // The probe runs as an unprivileged user, who needs the execute bit to start the script.
        chmod((folder.Path() + "/sniffer-capture").c_str(), 0755);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(RunUnprivileged(probe, {}), shown + "\n");
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "the start waited";
    }
}
