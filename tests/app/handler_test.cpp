// The per-packet handler on the real window: crafted frames from the scripted
// driver library, and what the user then sees in the list, the counters and
// report.data.
#include "FlowWindow.h"
#include "TestHosts.h"
#include "ipwatchwinshoe.h"

#include <optional>
#include <unistd.h>

namespace fake = packet32_fake;
using namespace frames;

namespace {

// A sender other than LocalMac. With a broadcast destination the frame is then neither to nor from
// the adapter, so it counts as neither in nor out.
constexpr Mac Elsewhere{0x02, 0x99, 0x88, 0x77, 0x66, 0x55};

// Ethernet takes the destination first: LocalMac there makes the frame incoming, and Out swaps the
// two.
Bytes In(const IPv4Header& Header, const Bytes& Payload) {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP(Header, Payload));
}

Bytes Out(const IPv4Header& Header, const Bytes& Payload) {
    return Ethernet(PeerMac, LocalMac, 0x0800, IP(Header, Payload));
}

using Cells = std::vector<std::string>;

Cells RowCells(const TAdvListView& List, int Row) {
    Cells cells;
    for (size_t i = 0; i < List.Rows().SubItemCount(static_cast<size_t>(Row)); ++i) {
        cells.emplace_back(List.Rows().SubItem(static_cast<size_t>(Row), i));
    }
    return cells;
}

struct TCounters {
    uint32_t Count;
    int64_t Bytes;
    int32_t In, Out, Skipped;
    bool operator==(const TCounters&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TCounters. Without it a failed comparison would print raw bytes.
void PrintTo(const TCounters& C, std::ostream* Out) {
    *Out << "count " << C.Count << " bytes " << C.Bytes << " in " << C.In << " out " << C.Out
         << " skipped " << C.Skipped;
}

// A snapshot of the program's global counters. The tests subtract two of them, since the counters
// run on from frame to frame.
TCounters Counters() {
    return {PacketCount, TotalBytes, PacketsIn, PacketsOut, SkippedPackets};
}

class Handler : public FlowWindow {
protected:
    void SetUp() override {
        FlowWindow::SetUp();
        // On a network of its own the machine's address is what the test
        // gives it: none at first.
        if (geteuid() == 0) {
            Network.emplace();
        }
    }
    void TearDown() override {
        FlowWindow::TearDown();
        Network.reset();
    }

    void SetLines(QListWidget* List, const std::vector<std::string>& Lines) {
        List->clear();
        for (const std::string& line : Lines) {
            List->addItem(QString::fromStdString(line));
        }
    }

    std::optional<TOwnNetwork> Network;
};

TEST_F(Handler, EachFrameGivesItsRowCountersAndRecords) {
    struct Case {
        const char* Name;
        Bytes Frame;
        Cells Row; // empty: no row
        // 1 for an incoming frame, 0 for an outgoing one and for one without direction.
        int Image;
        // In the order count, bytes, in, out, skipped. Frames are delivered with a wire length of
        // 74, and that is what the byte count and the records take, not the size of the crafted
        // frame.
        TCounters Delta;
        std::string Records;
    };
    const IPv4Header a{.protocol = 6, .source = {10, 0, 0, 7}, .dest = {192, 168, 1, 5}};
    // The data cell of TCP and UDP begins at the ports and ends before the first zero byte. Port
    // 50000 is C3 50 and port 80 is 00 50, which gives "\xC3P"; port 53 is 00 35, which gives an
    // empty cell; 5000 and 6000 are 13 88 17 70, ended by the zero high byte of the UDP length.
    // IGMP has a row, but its type, port and data cells are empty.
    const Case cases[] = {
        {"ARP", Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 1)), {}, 0, {1, 0, 0, 0, 0}, ""},
        {"TCP in from port 50000, numbers above 2^31",
         In(a, TCP(50000, 80, 2147483648U, 4294967295U, 0x18, {'G', 'E', 'T'})),
         {"I", "10.0.0.7", "192.168.1.5", "TCP", "50000", "80", "4294967295", "2147483648", "6",
          "\xC3P"},
         1,
         {1, 74, 1, 0, 0},
         Records({"10.0.0.7", "192.168.1.5"}, 74)},
        {"UDP out from port 53",
         Out({.protocol = 17}, UDP(53, 40000, {'x'})),
         {"O", "192.0.2.1", "198.51.100.7", "UDP", "53", "40000", "n/a", "n/a", "n/a", ""},
         0,
         {1, 74, 0, 1, 0},
         Records({"192.0.2.1", "198.51.100.7"}, 74)},
        {"ICMP echo",
         In({.protocol = 1}, ICMP(8, 0)),
         {"I", "192.0.2.1", "198.51.100.7", "ICMP", "n/a", "n/a", "n/a", "n/a", "n/a", "0"},
         1,
         {1, 74, 1, 0, 0},
         Records({"192.0.2.1", "198.51.100.7"}, 74)},
        {"IGMP",
         Out({.protocol = 2}, Bytes{0x16, 0, 0, 0, 224, 0, 0, 1}),
         {"O", "192.0.2.1", "198.51.100.7", "", "", "", "", "", "", ""},
         0,
         {1, 74, 0, 1, 0},
         Records({"192.0.2.1", "198.51.100.7"}, 74)},
        {"broadcast from another host",
         Ethernet(Broadcast, Elsewhere, 0x0800, IP({.protocol = 17}, UDP(5000, 6000))),
         {"", "192.0.2.1", "198.51.100.7", "UDP", "5000", "6000", "n/a", "n/a", "n/a",
          "\x13\x88\x17p"},
         0,
         {1, 74, 0, 0, 0},
         Records({"192.0.2.1", "198.51.100.7"}, 74)},
    };
    TForm1& w = Create();
    Start();
    std::string report;
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCounters before = Counters();
        ASSERT_TRUE(Deliver({c.Frame}, 74));
        const TCounters after = Counters();
        EXPECT_EQ(
            (TCounters{after.Count - before.Count, after.Bytes - before.Bytes, after.In - before.In,
                       after.Out - before.Out, after.Skipped - before.Skipped}),
            c.Delta);
        // Bytes 12 and 13 hold the EtherType, 0x0800 for IPv4. An IPv4 frame leaves the panel at
        // Idle, while the ARP frame, which comes first, leaves it at Sniffing.
        EXPECT_EQ(w.StatusPanel(1)->text(),
                  c.Frame[12] == 0x08 && c.Frame[13] == 0 ? "Idle" : "Sniffing");
        if (!c.Row.empty()) {
            ASSERT_EQ(w.listview1->Count(), ++rows);
            EXPECT_EQ(RowCells(*w.listview1, rows - 1), c.Row);
            EXPECT_EQ(w.listview1->Rows().Caption(static_cast<size_t>(rows - 1)), "");
            EXPECT_EQ(w.listview1->Rows().ImageIndex(static_cast<size_t>(rows - 1)), c.Image);
        }
        // Checked for ARP too, which must add no row.
        EXPECT_EQ(w.listview1->Count(), rows);
        report += c.Records;
    }
    EXPECT_EQ(Cell(w.ListView3, 0, 1), "02:11:22:33:44:55");
    // The addresses of the last case, the broadcast, which uses the header's defaults.
    EXPECT_EQ(SourceIP, "192.0.2.1");
    EXPECT_EQ(DestIP, "198.51.100.7");
    // Stopping closes the report and so writes out records still in the buffer; the file is read
    // after that.
    Stop();
    EXPECT_EQ(ReportBytes(), report);
}

// A skip line is compared as text with the whole cell: "80 " and "080" don't match port 80, while
// "n/a" matches the port cells of ICMP and an empty line those of IGMP. A hidden packet still adds
// to the incoming, byte and record totals.
TEST_F(Handler, SkipLinesHideRowsButNotRecordsOrCounts) {
    const Bytes tcp = In({.protocol = 6}, TCP(50000, 80, 1, 1, 0x10));
    const Bytes icmp = In({.protocol = 1}, ICMP(8, 0));
    const Bytes igmp = In({.protocol = 2}, Bytes(8, 0));
    struct Case {
        const char* Name;
        std::vector<std::string> Ports, Addresses;
        Bytes Frame;
        bool Hidden;
    };
    const Case cases[] = {
        {"port line 50000", {"443", "50000"}, {}, tcp, true},
        {"remote port", {"80"}, {}, tcp, true},
        {"80 with a blank", {"80 "}, {}, tcp, false},
        {"080", {"080"}, {}, tcp, false},
        {"n/a hides ICMP", {"n/a"}, {}, icmp, true},
        {"N/A hides nothing", {"N/A"}, {}, icmp, false},
        {"empty line hides IGMP", {""}, {}, igmp, true},
        {"empty line, TCP", {""}, {}, tcp, false},
        {"IP line equal to the source", {}, {"192.0.2.1"}, tcp, true},
        {"IP line equal to the destination", {}, {"198.51.100.7"}, tcp, true},
        {"IP line with a blank", {}, {"192.0.2.1 "}, tcp, false},
    };
    TForm1& w = Create();
    Start();
    std::string report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetLines(w.skiplist, c.Ports);
        SetLines(w.ipskiplist, c.Addresses);
        const int rows = w.listview1->Count();
        const TCounters before = Counters();
        ASSERT_TRUE(Deliver({c.Frame}, 60));
        EXPECT_EQ(w.listview1->Count(), rows + (c.Hidden ? 0 : 1));
        EXPECT_EQ(SkippedPackets - before.Skipped, c.Hidden ? 1 : 0);
        EXPECT_EQ(PacketsIn - before.In, 1);
        EXPECT_EQ(TotalBytes - before.Bytes, 60);
        report += Records({"192.0.2.1", "198.51.100.7"}, 60);
    }
    // A line edited in place counts from then on.
    SetLines(w.skiplist, {"1"});
    // Changes the text of an existing item, with no line added or removed, so skip lines
    // remembered from an earlier packet would miss it.
    w.skiplist->item(0)->setText(QStringLiteral("80"));
    ASSERT_TRUE(Deliver({tcp}, 60));
    // Six hidden cases in the table and the packet just delivered.
    EXPECT_EQ(SkippedPackets, 7);
    report += Records({"192.0.2.1", "198.51.100.7"}, 60);
    Stop();
    EXPECT_EQ(ReportBytes(), report);
}

// The records name the other hosts only: the machine's own address, as the
// IP watch has it, gets none.
TEST_F(Handler, RecordsLeaveOutTheMachinesCurrentAddress) {
    if (!Network) {
        GTEST_SKIP() << "needs root: gives a namespace of its own an address";
    }
    TForm1& w = Create();
    Start();
    const IPv4Header between{.protocol = 17, .source = {192, 0, 2, 1}, .dest = {198, 51, 100, 7}};
    const IPv4Header toItself{.protocol = 17, .source = {192, 0, 2, 1}, .dest = {192, 0, 2, 1}};
    ASSERT_TRUE(Deliver({In(between, UDP(1, 2))}, 60)); // no address yet
    Network->AddAddress("192.0.2.1");
    ASSERT_TRUE(RunUntil([&] { return w.indy_ip->CurrentIP() == "192.0.2.1"; }, 5000));
    ASSERT_TRUE(Deliver({In(between, UDP(1, 2)), In(toItself, UDP(1, 2))}, 70));
    EXPECT_EQ(LocalIP, "192.0.2.1");
    EXPECT_EQ(w.listview1->Count(), 3);
    Stop();
    EXPECT_EQ(ReportBytes(),
              Records({"192.0.2.1", "198.51.100.7"}, 60) + Records({"198.51.100.7"}, 70));
}

TEST_F(Handler, TheDataCellStopsAtTheFirstZeroAndAtTheBufferEnd) {
    TForm1& w = Create();
    Start();
    // Source port 0x4142 ("AB"), then bytes up to a zero; a full frame of
    // non-zero bytes runs to the end of the receive buffer and no further.
    const Bytes shortRun = In({.protocol = 17}, UDP(0x4142, 0x4300, {'z'}));
    // With its headers the frame is longer than 1520 bytes and is cut to that size. The 14 bytes
    // of Ethernet and 20 of IP header come before the data cell, which leaves 1486 bytes of 0xE9.
    Bytes full = In({.protocol = 6}, Bytes(1520, 0xE9));
    full.resize(1520);
    ASSERT_TRUE(Deliver({shortRun, full}));
    // The ports are the bytes 41 42 43 00, so C from the destination port is the last character
    // before the zero.
    EXPECT_EQ(w.listview1->Rows().SubItem(0, 9), "ABC");
    EXPECT_EQ(w.listview1->Rows().SubItem(1, 9), std::string(1520 - 34, '\xE9'));
    // Shown one byte one character.
    ASSERT_TRUE(RunUntil([&] { return w.listview1->model()->rowCount() == 2; }));
    // The model counts the caption as column 0, so sub-item 9 is column 10.
    const QModelIndex cell = w.listview1->model()->index(1, 10);
    // A lone 0xE9 is no valid UTF-8, so decoding the cell as such would not give this string.
    EXPECT_EQ(cell.data().toString(), QString(1520 - 34, QChar(0xE9)));
    Stop();
}

TEST_F(Handler, RowsAlternateRedAndBlue) {
    TForm1& w = Create();
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Start();
    ASSERT_TRUE(Deliver(std::vector<Bytes>(4, In({.protocol = 17}, UDP(1, 2))), 60));
    ASSERT_TRUE(RunUntil([&] { return w.listview1->Selected() == 3; }, 5000));
    RunUntil([] { return false; }, 20);
    const QImage shot = w.listview1->viewport()->grab().toImage();
    const auto inks = [&](int Row) {
        const QRect rect = w.listview1->visualRect(w.listview1->model()->index(Row, 2));
        int red = 0, blue = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
                blue += c.blue() > 150 && c.red() < 90 && c.green() < 90;
            }
        }
        return std::pair{red, blue};
    };
    for (int row = 0; row < 3; ++row) { // the newest row is selected
        SCOPED_TRACE(row);
        const auto [red, blue] = inks(row);
        EXPECT_GT(row % 2 == 0 ? red : blue, 5);
        EXPECT_EQ(row % 2 == 0 ? blue : red, 0);
    }
    Stop();
}

TEST_F(Handler, TheNewestRowIsSelectedAndInViewAfterABurst) {
    TForm1& w = Create();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Start();
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        fake::QueueFrame(In({.protocol = 17}, UDP(1, 2)), 60);
    }
    ASSERT_TRUE(RunUntil([&] { return PacketCount == count; }, 240000));
    // The view catches up with the rows within a batch interval.
    RunUntil([&] { return w.listview1->Selected() == count - 1; }, 5000);
    ASSERT_EQ(w.listview1->Count(), count);
    EXPECT_EQ(w.listview1->Selected(), count - 1);
    const QRect newest = w.listview1->visualRect(w.listview1->model()->index(count - 1, 1));
    EXPECT_TRUE(w.listview1->viewport()->rect().contains(newest)) << newest.y();
    if (w.isActiveWindow()) {
        EXPECT_TRUE(w.listview1->hasFocus());
    }
    Stop();
}

} // namespace
