// The one-second tick under a fixed locale and a clock the test sets: the
// clock panel, the elapsed time, the average and the counters.
#include "FlowWindow.h"
#include "SmallTmpfs.h"
#include "ipwatchwinshoe.h"

#include <QProcess>
#include <clocale>
#include <cstdlib>
#include <ctime>

namespace fake = packet32_fake;
using namespace frames;
using Clock = std::chrono::system_clock;

namespace {

// A local time, as the clock would give it.
Clock::time_point At(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    std::tm fields{};
    fields.tm_year = Year - 1900;
    fields.tm_mon = Month - 1;
    fields.tm_mday = Day;
    fields.tm_hour = Hour;
    fields.tm_min = Minute;
    fields.tm_sec = Second;
    fields.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&fields));
}

// A locale whose short date is day.month.year and long time hh:mm:ss, built
// from the system's locale sources into a folder of the test's own.
class GermanLocale : public testing::Environment {
public:
    void SetUp() override {
        const QString path = Dir.path() + "/de_DE.UTF-8";
        const int built = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", path});
        setenv("LOCPATH", Dir.path().toLocal8Bit().constData(), 1);
        setenv("TZ", "UTC", 1);
        tzset();
        Ready = built <= 1 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    static inline bool Ready = false;
    QTemporaryDir Dir;
};

const auto* const Locale = testing::AddGlobalTestEnvironment(new GermanLocale);

class Panels : public FlowWindow {
protected:
    void SetUp() override {
        if (!GermanLocale::Ready) {
            GTEST_SKIP() << "cannot build the de_DE locale with localedef";
        }
        FlowWindow::SetUp();
    }

    // One tick at Now; the window's own timer is stopped.
    void Tick(Clock::time_point Now) {
        TestAccess::SetClock(Window(), Now);
        Window().Timer1Timer(Window().Timer1);
    }
    std::vector<QString> Statistics() {
        std::vector<QString> values;
        for (int row = 0; row < 4; ++row) {
            for (const int column : {1, 3}) {
                values.push_back(Cell(Window().ListView2, row, column));
            }
        }
        return values;
    }
    TForm1& CreateStopped() {
        TForm1& w = Create();
        w.Timer1->stop();
        return w;
    }
};

Bytes Ipv4() {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(1, 2)));
}

TEST_F(Panels, TheClockPanelShowsTheLocalesDateAndTime) {
    TForm1& w = CreateStopped();
    EXPECT_EQ(w.StatusPanel(5)->text(), ""); // until the first tick
    Tick(At(2024, 12, 15, 8, 15, 42));
    EXPECT_EQ(w.StatusPanel(5)->text(), "Date : 15.12.2024 - Time : 08:15:42");
}

TEST_F(Panels, WhileIdleOnlyTheClockChanges) {
    TForm1& w = CreateStopped();
    Tick(At(2024, 12, 15, 8, 15, 42));
    Tick(At(2024, 12, 15, 8, 15, 43));
    EXPECT_EQ(Statistics(), std::vector<QString>(8));
    EXPECT_EQ(Cell(w.ListView3, 2, 1), "");
    EXPECT_EQ(w.StatusPanel(5)->text(), "Date : 15.12.2024 - Time : 08:15:43");
}

TEST_F(Panels, ElapsedTimeIsAClockTimeModulo24Hours) {
    const struct {
        const char* Name;
        Clock::time_point Start, Now;
        const char* Elapsed;
    } cases[] = {
        {"across midnight", At(2024, 12, 15, 23, 59, 50), At(2024, 12, 16, 0, 0, 10), "00:00:20"},
        {"25 hours", At(2024, 12, 15, 10, 0, 0), At(2024, 12, 16, 11, 0, 0), "01:00:00"},
        {"a second", At(2024, 12, 15, 10, 0, 0), At(2024, 12, 15, 10, 0, 1), "00:00:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1& w = CreateStopped();
        TestAccess::SetClock(w, c.Start);
        Start();
        Tick(c.Now);
        EXPECT_EQ(Cell(w.ListView2, 0, 3), c.Elapsed);
        Stop();
        form.reset();
    }
}

TEST_F(Panels, TheTickShowsTheCountersAndTheAverage) {
    const struct {
        const char* Name;
        std::vector<std::pair<Bytes, uint32_t>> Frames; // frame, wire length
        std::vector<QString> Shown;                     // rows 0-3, columns 1 and 3
    } cases[] = {
        {"100 bytes: no average",
         {{Ipv4(), 100}},
         {"10:00:00", "00:00:05", "100", "1", "1", "0", "0", "0"}},
        {"101 bytes over two frames",
         {{Ipv4(), 50}, {Ipv4(), 51}},
         {"10:00:00", "00:00:05", "101", "2", "2", "0", "50", "0"}},
        {"three IPv4 frames and an ARP frame",
         {{Ipv4(), 60}, {Ipv4(), 60}, {Ipv4(), 60}, {Ethernet(Broadcast, PeerMac, 0x0806), 60}},
         {"10:00:00", "00:00:05", "180", "4", "3", "0", "45", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1& w = CreateStopped();
        TestAccess::SetClock(w, At(2024, 12, 15, 10, 0, 0));
        Start();
        for (const auto& [frame, length] : c.Frames) {
            ASSERT_TRUE(Deliver({frame}, length));
        }
        Tick(At(2024, 12, 15, 10, 0, 5));
        EXPECT_EQ(Statistics(), c.Shown);
        EXPECT_EQ(Cell(w.ListView3, 2, 1), QString::fromStdString(w.indy_ip->CurrentIP()));
        Stop();
        // The panel keeps the last tick's values after Stop.
        Tick(At(2024, 12, 15, 10, 0, 9));
        EXPECT_EQ(Statistics(), c.Shown);
        form.reset();
    }
}

// A Stop whose report close failed keeps the byte total; the next capture's
// first tick, before any frame, has bytes but no packet to divide them by.
TEST_F(Panels, ATickWithBytesButNoPacketsKeepsTheAverage) {
    SmallTmpfs full(4096);
    if (!full.Mounted()) {
        GTEST_SKIP() << full.WhyNot();
    }
    TForm1& w = CreateUntimed(full.Path());
    TestAccess::SetClock(w, At(2024, 12, 15, 10, 0, 0));
    Start();
    ASSERT_TRUE(Deliver(std::vector<Bytes>(400, Ipv4()), 60));
    Stop();
    ASSERT_EQ(Boxes.Texts(), QStringList{"Disk full."});
    ASSERT_EQ(TotalBytes, 400 * 60);
    Start();
    ASSERT_EQ(PacketCount, 0u);
    Tick(At(2024, 12, 15, 10, 0, 5));
    EXPECT_EQ(Statistics(),
              (std::vector<QString>{"10:00:00", "00:00:05", "24000", "0", "0", "0", "0", "0"}));
    Stop();
}

TEST_F(Panels, ATotalPast2GiBKeepsCountingAndAverages) {
    TForm1& w = CreateStopped();
    TestAccess::SetClock(w, At(2024, 12, 15, 10, 0, 0));
    Start();
    const uint32_t big = 1500;
    TotalBytes = 3'000'000'000LL - 2 * big; // as after two million large frames
    PacketCount = 2'000'000 - 2;
    ASSERT_TRUE(Deliver({Ipv4(), Ipv4()}, big));
    Tick(At(2024, 12, 15, 10, 0, 5));
    EXPECT_EQ(Cell(w.ListView2, 1, 1), "3000000000");
    EXPECT_EQ(Cell(w.ListView2, 1, 3), "2000000");
    EXPECT_EQ(Cell(w.ListView2, 3, 1), "1500");
    Stop();
}

} // namespace
