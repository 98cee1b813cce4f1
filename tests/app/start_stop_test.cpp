// Capture start and stop as the user drives them: the window's two states,
// the menu items, the question, and every way a start or a stop can fail.
#include "FlowWindow.h"
#include "ShownRows.h"
#include "SmallTmpfs.h"

#include <QFile>
#include <QSignalSpy>
#include <functional>
#include <sys/stat.h>

namespace fake = packet32_fake;
using namespace frames;

namespace {

// What the user can see of the capture state, element by element.
struct TLook {
    bool StartEnabled, StartDown, StopEnabled, StopDown;
    bool MenusEnabled, SelectorEnabled, TabsShown, ToolsVisible;
    QString Panel3;
    bool Sniffing;

    bool operator==(const TLook&) const = default;
};

void PrintTo(const TLook& L, std::ostream* Out) {
    *Out << "start " << L.StartEnabled << L.StartDown << " stop " << L.StopEnabled << L.StopDown
         << " menus " << L.MenusEnabled << " selector " << L.SelectorEnabled << " tabs "
         << L.TabsShown << " tools " << L.ToolsVisible << " panel3 '" << L.Panel3.toStdString()
         << "' sniffing " << L.Sniffing;
}

const TLook Idle{true, false, false, true, true, true, true, true, "Inactive", false};
const TLook Capturing{false, true, true, false, false, false, false, false, "Active", true};

TLook LookOf(TForm1& W) {
    bool menus = true;
    for (QMenu* menu : {W.File1, W.Sniffer1, W.Export1, W.Setup1, W.About1}) {
        menus = menus && menu->isEnabled() && menu->menuAction()->isEnabled();
    }
    bool tabs = true;
    for (QWidget* page : {W.TabSheet2, W.TabSheet3, W.TabSheet4}) {
        tabs = tabs && W.PageControl1->isTabVisible(W.PageControl1->indexOf(page));
    }
    return {W.SpeedButton1->isEnabled(),
            W.SpeedButton1->isChecked(),
            W.SpeedButton2->isEnabled(),
            W.SpeedButton2->isChecked(),
            menus,
            W.combobox1->isEnabled(),
            tabs,
            W.toolpanel->isVisibleTo(&W),
            W.StatusPanel(3)->text(),
            Sniffing};
}

Bytes UdpFrame() {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(5000, 6000, {'h', 'i'})));
}

class StartStop : public FlowWindow {};

TEST_F(StartStop, ButtonsAndMenuItemsSwitchBetweenTheTwoStates) {
    const struct {
        const char* Name;
        bool FromMenu;
    } ways[] = {{"buttons", false}, {"menu items", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        TForm1& w = Create();
        w.PageControl1->setCurrentWidget(w.TabSheet2);
        PutBytes(ReportFileName(), "old\r\n1\r\n");
        TotalBytes = 7;
        if (way.FromMenu) {
            w.StartSniffing1->trigger();
        } else {
            Start();
        }
        EXPECT_EQ(LookOf(w), Capturing);
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
        EXPECT_EQ(ReportBytes(), ""); // created anew
        EXPECT_EQ(TotalBytes, 7);     // Start leaves it
        EXPECT_EQ(PacketCount, 0u);

        ASSERT_TRUE(Deliver({UdpFrame()}, 60));
        EXPECT_EQ(w.listview1->Count(), 1);
        if (way.FromMenu) {
            w.StopSniffing1->trigger(); // as the Stop button does; the menu is disabled
        } else {
            Stop();
        }
        EXPECT_EQ(LookOf(w), Idle);
        EXPECT_EQ(TotalBytes, 0);
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1); // No keeps the page
        EXPECT_EQ(ReportBytes(), Records({"192.0.2.1", "198.51.100.7"}, 60));
        ASSERT_EQ(Boxes.Boxes().size(), 1u);
        EXPECT_EQ(Boxes.Boxes()[0].Title, "Confirm");
        EXPECT_EQ(Boxes.Boxes()[0].Text, "Do you want to run the report feature now?");
        EXPECT_EQ(Boxes.Boxes()[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(w.listview1->Count(), 1); // the rows stay for export
        Boxes.Clear();
        form.reset();
    }
}

TEST_F(StartStop, TheStartTimeIsShownAndTheListEmptiedAtEachStart) {
    TForm1& w = Create();
    Start();
    ASSERT_TRUE(Deliver({UdpFrame(), UdpFrame()}));
    Stop();
    EXPECT_EQ(w.listview1->Count(), 2);
    Start();
    EXPECT_EQ(w.listview1->Count(), 0);
    EXPECT_FALSE(Cell(w.ListView2, 0, 1).isEmpty());
    Stop();
}

TEST_F(StartStop, YesRunsTheReportAndShowsItsPage) {
    TForm1& w = Create();
    Start();
    ASSERT_TRUE(Deliver({UdpFrame(), UdpFrame()}, 74));
    Boxes.SetAnswer(QMessageBox::Yes);
    Stop();
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet4);
    const std::vector<QStringList> rows = ShownRows(*w.ListView4);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"1", "192.0.2.1", "2", "148"}));
}

TEST_F(StartStop, ASummaryErrorOnStopIsShownAndLeavesThePageAsItWas) {
    TForm1& w = Create();
    Start();
    ASSERT_TRUE(Deliver({UdpFrame()}, 74));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(ReportFileName())));
    Boxes.SetAnswer(QMessageBox::Yes);
    Stop();
    EXPECT_EQ(Boxes.Texts(),
              (QStringList{"Do you want to run the report feature now?", "File not found."}));
    EXPECT_EQ(Boxes.Boxes().back().Icon, QMessageBox::Critical);
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_TRUE(ShownRows(*w.ListView4).empty());
    EXPECT_EQ(LookOf(w), Idle);
}

TEST_F(StartStop, StartEmptiesThePacketListAlsoWhenTheEngineThenFails) {
    TForm1& w = Create();
    Start();
    ASSERT_TRUE(Deliver({UdpFrame(), UdpFrame()}));
    Stop();
    ASSERT_EQ(ShownRows(*w.listview1).size(), 2u);
    fake::Fail(fake::Call::OpenAdapter, "no such device");
    Start();
    EXPECT_EQ(Boxes.Texts().last(), "Cannot start capturing on eth0: no such device.");
    EXPECT_EQ(w.listview1->Count(), 0);
    EXPECT_TRUE(ShownRows(*w.listview1).empty());
}

// The window closed in the middle of a capture, with frames still coming:
// every frame handled has both its records in the file, whole.
TEST_F(StartStop, ClosingTheWindowDuringACaptureKeepsEveryRecord) {
    TForm1& w = CreateUntimed(Program.path().toStdString());
    Start();
    // More records than the write buffer holds.
    ASSERT_TRUE(Deliver(std::vector<Bytes>(3000, UdpFrame()), 60));
    for (int i = 0; i < 500; ++i) {
        fake::QueueFrame(UdpFrame(), 60);
    }
    w.close();
    const uint32_t handled = [&] {
        form.reset();
        return PacketCount;
    }();
    EXPECT_FALSE(ReportFile.IsOpen());
    ASSERT_GE(handled, 3000u);
    std::string expected;
    for (uint32_t i = 0; i < handled; ++i) {
        expected += Records({"192.0.2.1", "198.51.100.7"}, 60);
    }
    EXPECT_EQ(ReportBytes(), expected);
}

TEST_F(StartStop, StopWithoutACaptureRestoresTheIdleLookAndAsksNothing) {
    TForm1& w = Create();
    QSignalSpy stops(w.SpeedButton2, &QToolButton::clicked);
    Stop(); // the window opens with Stop down and enabled
    EXPECT_EQ(stops.size(), 1);
    EXPECT_EQ(LookOf(w), Idle);
    EXPECT_TRUE(Boxes.Boxes().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(ReportFileName())));
}

TEST_F(StartStop, EngineThatCannotStartSaysWhyAndLeavesTheWindowIdle) {
    const struct {
        const char* Name;
        int Selected;
        const char* Shown;
    } cases[] = {
        {"nothing selected", -1, "No adapter is selected."},
        {"open refused", 1,
         "Cannot start capturing on eth1: permission denied (capturing needs CAP_NET_RAW and "
         "CAP_NET_ADMIN)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fake::Fail(fake::Call::OpenAdapter,
                   "permission denied (capturing needs CAP_NET_RAW and CAP_NET_ADMIN)");
        TForm1& w = Create();
        w.combobox1->setCurrentIndex(c.Selected);
        Start();
        EXPECT_EQ(Boxes.Texts(), QStringList{c.Shown});
        EXPECT_EQ(Boxes.Boxes()[0].Icon, QMessageBox::Critical);
        EXPECT_EQ(LookOf(w), Idle);
        EXPECT_EQ(ReportBytes(), "");
        EXPECT_FALSE(ReportFile.IsOpen());
        Boxes.Clear();
        Stop(); // nothing to stop: no question
        EXPECT_TRUE(Boxes.Boxes().empty());
        form.reset();
        fake::Succeed(fake::Call::OpenAdapter);
    }
}

TEST_F(StartStop, AReportThatCannotBeCreatedStopsTheStartAndALaterStopRecovers) {
    // Root writes through permissions: a read-only file system refuses it too.
    std::optional<SmallTmpfs> readOnly;
    QString programDir = Program.path() + "/program";
    if (geteuid() == 0) {
        readOnly.emplace(4096);
        if (!readOnly->Mounted() || !readOnly->MakeReadOnly()) {
            GTEST_SKIP() << readOnly->WhyNot();
        }
        programDir = QString::fromStdString(readOnly->Path());
    } else {
        ASSERT_EQ(::mkdir(programDir.toLocal8Bit().constData(), 0555), 0);
    }
    TForm1& w = Create(programDir);
    Start();
    EXPECT_EQ(Boxes.Texts(), QStringList{"File access denied."});
    TLook afterFailure = Idle;
    afterFailure.MenusEnabled = false;
    afterFailure.StartDown = true;
    afterFailure.StopDown = false;
    afterFailure.StopEnabled = true; // both stay enabled
    afterFailure.Panel3 = "";
    EXPECT_EQ(LookOf(w), afterFailure);
    EXPECT_EQ(fake::Count(fake::Call::OpenAdapter), 0);
    Boxes.Clear();
    Stop();
    EXPECT_EQ(LookOf(w), Idle);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(StartStop, ACloseThatFailsEndsStopWithTheCaptureOverAndTheRestAsItWas) {
    SmallTmpfs full(4096);
    if (!full.Mounted()) {
        GTEST_SKIP() << full.WhyNot();
    }
    TForm1& w = CreateUntimed(full.Path());
    Start();
    // More records than the file system holds, fewer than the buffer does.
    std::vector<Bytes> many(400, UdpFrame());
    ASSERT_TRUE(Deliver(many, 60));
    Stop();
    EXPECT_EQ(Boxes.Texts(), QStringList{"Disk full."});
    TLook afterFailure = Capturing;
    afterFailure.StartEnabled = true;
    afterFailure.StopEnabled = false;
    afterFailure.StartDown = false;
    afterFailure.StopDown = true;
    afterFailure.MenusEnabled = true;
    afterFailure.Sniffing = false;
    EXPECT_EQ(LookOf(w), afterFailure);
    EXPECT_EQ(TotalBytes, 400 * 60);
    EXPECT_FALSE(ReportFile.IsOpen());
    EXPECT_EQ(fake::OpenAdapters(), 0);
}

// Stop clicked while a frame is being handled: at the handler's first or
// second message point, or during the hand-over that the engine's own Stop
// waits for. Every frame handed over has its records in the file.
TEST_F(StartStop, StopDuringAHandOverClosesTheReportOnlyAfterIt) {
    enum Point { First, Second, DuringStopWait };
    for (const Point point : {First, Second, DuringStopWait}) {
        SCOPED_TRACE(point);
        TForm1& w = Create();
        bool clicked = false;
        const std::function<void()> clickStop = [&] {
            EXPECT_TRUE(TestAccess::HandingOver(w));
            EXPECT_EQ(w.StatusPanel(1)->text(), point == Second ? "Idle" : "Sniffing");
            // During the engine's wait the window's own Stop has begun: its
            // button can no longer be clicked.
            EXPECT_EQ(w.SpeedButton2->isEnabled(), point != DuringStopWait);
            clicked = true;
            Stop();
        };
        // The third frame's hand-over posts the click, which the handler's
        // first message point runs; for the second point it is posted once
        // more from there, and a call posted while posted calls run waits for
        // the next point.
        TestAccess::BeforeEachPacket(w, [&](int32_t Index) {
            if (Index != 2) {
                return;
            }
            QMetaObject::invokeMethod(
                &w,
                [&] {
                    if (point == Second) {
                        QMetaObject::invokeMethod(&w, clickStop, Qt::QueuedConnection);
                    } else {
                        clickStop();
                    }
                },
                Qt::QueuedConnection);
        });
        Start();
        ASSERT_TRUE(Deliver({UdpFrame(), UdpFrame()}, 60));
        fake::QueueFrame(UdpFrame(), 60);
        if (point == DuringStopWait) {
            // The hand-over is asked for before Stop runs; Stop's wait carries
            // it out.
            ASSERT_TRUE(WaitUntil([] { return TThread::SynchronizePending(); }));
            Stop();
        }
        ASSERT_TRUE(RunUntil([&] { return clicked && !Boxes.Boxes().empty(); }));
        EXPECT_FALSE(ReportFile.IsOpen());
        EXPECT_EQ(LookOf(w), Idle);
        EXPECT_EQ(PacketCount, 3u);
        std::string expected;
        for (int i = 0; i < 3; ++i) {
            expected += Records({"192.0.2.1", "198.51.100.7"}, 60);
        }
        EXPECT_EQ(ReportBytes(), expected);
        EXPECT_EQ(Boxes.Texts(), QStringList{"Do you want to run the report feature now?"});
        Boxes.Clear();
        form.reset();
        fake::Reset();
        fake::SetAdapters({{"eth0", "Scripted adapter", LocalMac}});
    }
}

TEST_F(StartStop, AFailingRecordWriteIsShownOnceAndEndsTheCapture) {
    SmallTmpfs full(4096);
    if (!full.Mounted()) {
        GTEST_SKIP() << full.WhyNot();
    }
    TForm1& w = Create(QString::fromStdString(full.Path()));
    Start();
    // 33 bytes of records a frame: the file system is full after some 120
    // frames, the buffer after some 2000, and a write out fails.
    for (int i = 0; i < 4000; ++i) {
        fake::QueueFrame(UdpFrame(), 60);
    }
    ASSERT_TRUE(RunUntil([&] { return !Sniffing; }));
    QTest::qWait(1200); // a further tick shows nothing more
    EXPECT_EQ(Boxes.Texts(), QStringList{"Disk full."});
    EXPECT_TRUE(w.SpeedButton1->isEnabled());
    EXPECT_LT(PacketCount, 4000u);
    EXPECT_EQ(fake::OpenAdapters(), 0);
    // What reached the file are the first records, as written.
    const std::string bytes = GetBytes(full.Path() + "/report.data");
    std::string expected;
    while (expected.size() < bytes.size()) {
        expected += Records({"192.0.2.1", "198.51.100.7"}, 60);
    }
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, expected.substr(0, bytes.size()));
}

TEST_F(StartStop, ACaptureThatEndsByItselfIsStoppedAtTheNextTick) {
    TForm1& w = Create();
    Start();
    ASSERT_TRUE(Deliver({UdpFrame()}, 60));
    fake::QueueFailure("no such device");
    ASSERT_TRUE(RunUntil([&] { return !Sniffing; }));
    EXPECT_EQ(Boxes.Texts(),
              (QStringList{"no such device.", "Do you want to run the report feature now?"}));
    EXPECT_EQ(LookOf(w), Idle);
    EXPECT_EQ(ReportBytes(), Records({"192.0.2.1", "198.51.100.7"}, 60));
}

} // namespace
