// The real program window capturing on a veth end in the test's own
// namespaces: what the injected frames must give in the list, the counters
// and report.data.
#include "CaptureFixture.h"
#include "FileBytes.h"
#include "Processes.h"
#include "RunUntil.h"
#include "ShownRows.h"
#include "Unit1.h"
#include "WindowHarness.h"

#include <QElapsedTimer>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace frames;

namespace {

// The form, its folders and its boxes, on the real driver library.
class CaptureWindow : public CaptureFixture, protected TWindowHarness {
protected:
    // The window closes before the namespaces go.
    void TearDown() override {
        Close();
        CaptureFixture::TearDown();
    }
};

TEST_F(CaptureWindow, InjectedFramesBecomeRowsCountersAndRecords) {
    Boxes.SetAnswer(QMessageBox::Yes);
    TForm1& w = Create();
    const int adapter = w.combobox1->findText(QString::fromStdString(Hosts->CaptureLink()));
    ASSERT_GE(adapter, 0);
    w.combobox1->setCurrentIndex(adapter);
    w.skiplist->addItem(QStringLiteral("53"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Sniffing) << (Boxes.Boxes().empty() ? "" : Boxes.Boxes()[0].Text.toStdString());

    const IPv4Header tcp{.protocol = 6, .source = {10, 0, 0, 7}, .dest = {192, 168, 1, 5}};
    const Bytes frames[] = {
        Ethernet(LocalMac, PeerMac, 0x0800, IP(tcp, TCP(50000, 80, 3000000000U, 7, 0x12))),
        Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(53, 4000, {'a'}))),
        Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(8, 0))),
        Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 1)),
    };
    for (const Bytes& frame : frames) {
        Injector->Send(frame);
    }
    ASSERT_TRUE(RunUntil([] { return PacketCount >= 4; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(PacketCount, 4u);
    ASSERT_EQ(w.listview1->Count(), 2); // UDP from port 53 is skipped
    const TListRows& rows = w.listview1->Rows();
    EXPECT_EQ(rows.SubItem(0, 0), "I");
    EXPECT_EQ(rows.SubItem(0, 1), "10.0.0.7");
    EXPECT_EQ(rows.SubItem(0, 4), "50000");
    EXPECT_EQ(rows.SubItem(0, 7), "3000000000");
    EXPECT_EQ(rows.ImageIndex(0), 1);
    EXPECT_EQ(rows.SubItem(1, 3), "ICMP");
    EXPECT_EQ(SkippedPackets, 1);
    EXPECT_EQ(PacketsIn, 3);
    const auto bytes = static_cast<int64_t>(frames[0].size() + frames[1].size() + frames[2].size());
    EXPECT_EQ(TotalBytes, bytes);
    EXPECT_EQ(w.ListView3->topLevelItem(0)->text(1), "02:11:22:33:44:55");

    ASSERT_EQ(CaptureHelpersOf(getpid()).size(), 1u);
    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton); // and Yes to the report
    EXPECT_TRUE(CaptureHelpersOf(getpid()).empty()) << "a helper outlived the Stop";
    const auto record = [](const char* Address, size_t Size) {
        return std::string(Address) + "\r\n" + std::to_string(Size) + "\r\n";
    };
    EXPECT_EQ(GetBytes((Program.path() + "/report.data").toStdString()),
              record("10.0.0.7", frames[0].size()) + record("192.168.1.5", frames[0].size()) +
                  record("192.0.2.1", frames[1].size()) + record("198.51.100.7", frames[1].size()) +
                  record("192.0.2.1", frames[2].size()) + record("198.51.100.7", frames[2].size()));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet4);
    EXPECT_EQ(ShownRows(*w.ListView4).size(), 4u);
    Close();
}

TEST_F(CaptureWindow, ClosingTheWindowDuringACaptureLeavesNoHelper) {
    Create();
    form->combobox1->setCurrentIndex(0);
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Sniffing);
    const auto helpers = CaptureHelpersOf(getpid());
    ASSERT_EQ(helpers.size(), 1u);
    Close();
    EXPECT_TRUE(HasEnded(helpers[0]));
}

// The program under test runs on its own: a look every 50 ms, for ten seconds.
template <typename Predicate>
bool Eventually(Predicate Ready) {
    return WaitUntil(Ready, 10000, 50);
}

// The program as a user without privileges starts it, its helper set up for
// that user as run.sh does and holding only CAP_NET_RAW: it captures
// everything it is sent, and holds no capability itself.
TEST_F(CaptureWindow, AnUnprivilegedProgramCapturesThroughItsHelper) {
    const TProgramFolder folder;
    const std::string program = folder.Copy(SNIFFER_PROGRAM);
    folder.Copy(CAPTURE_HELPER);
    SetUpCapturePrivileges(folder.Path());
    // The start option: capture on the first adapter as soon as it shows.
    const std::string config = folder.MakeFolder("config/mirlond");
    PutBytes(config + "/sniffer.conf", "[General]\ndef_adapter=0\nstart=TRUE\n");
    chown((config + "/sniffer.conf").c_str(), NobodyId, NobodyId);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin",
                                         "HOME=" + folder.MakeFolder("home"),
                                         "XDG_CONFIG_HOME=" + folder.Path() + "/config",
                                         "XDG_RUNTIME_DIR=" + folder.MakeFolder("runtime")};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            environment.push_back(std::string(name) + "=" + value);
        }
    }
    const pid_t window = StartUnprivileged(program, {}, environment);
    const auto stopWindow = [window] {
        kill(window, SIGKILL);
        waitpid(window, nullptr, 0);
    };
    // Capturing once the adapter has turned promiscuous.
    std::vector<pid_t> helpers;
    if (!Eventually([&] {
            helpers = CaptureHelpersOf(window);
            return !helpers.empty() && Hosts->CapturePromiscuity() == 1;
        })) {
        stopWindow();
        FAIL() << "the program started no capture";
    }
    EXPECT_EQ(EffectiveCapabilities(window), 0u);
    EXPECT_EQ(EffectiveCapabilities(helpers[0]), uint64_t{1} << CAP_NET_RAW);

    // Every IPv4 frame is two records (the test hosts have no address of
    // their own); the rest counts but writes none.
    std::string records;
    for (int i = 0; i < 400; ++i) {
        const IPv4Header ip{
            .protocol = static_cast<uint8_t>(i % 3 == 0   ? 6
                                             : i % 3 == 1 ? 17
                                                          : 1),
            .source = {10, 1, static_cast<uint8_t>(i / 250), static_cast<uint8_t>(i % 250)},
            .dest = {192, 168, 7, 9}};
        const Bytes payload = ip.protocol == 6    ? TCP(40000, 80, i, 1, 0x10)
                              : ip.protocol == 17 ? UDP(5000, 53, Bytes(i % 40, 'x'))
                                                  : ICMP(0, 0);
        const Bytes frame = Ethernet(LocalMac, PeerMac, 0x0800, IP(ip, payload));
        Injector->Send(frame);
        records += std::to_string(ip.source[0]) + "." + std::to_string(ip.source[1]) + "." +
                   std::to_string(ip.source[2]) + "." + std::to_string(ip.source[3]) + "\r\n" +
                   std::to_string(frame.size()) + "\r\n192.168.7.9\r\n" +
                   std::to_string(frame.size()) + "\r\n";
        if (i % 50 == 0) {
            Injector->Send(Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 1)));
        }
    }
    // The report is written out once a second.
    const std::string report = folder.Path() + "/report.data";
    const bool complete = Eventually([&] { return GetBytes(report).size() >= records.size(); });
    EXPECT_TRUE(complete && GetBytes(report) == records)
        << GetBytes(report).size() << " of " << records.size() << " bytes";

    stopWindow();
    EXPECT_TRUE(Eventually([&] { return HasEnded(helpers[0]); }))
        << "the helper outlived the program";
}

} // namespace
