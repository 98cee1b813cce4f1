// The Reports page's summary as the user sees it in the report list.
#include "FifoWatchdog.h"
#include "FlowWindow.h"
#include "ShownRows.h"
#include "SmallTmpfs.h"

#include <chrono>
#include <sys/stat.h>

namespace fake = packet32_fake;
using namespace frames;

namespace {

class ReportPage : public FlowWindow {};

Bytes UdpFrame() {
    return Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(5000, 6000, {'h', 'i'})));
}

// A record for each address of the frames the scripted library sends.
const std::string SourceRecord = Records({"192.0.2.1"}, 60);
const std::string FrameRecords = Records({"192.0.2.1", "198.51.100.7"}, 60);

// The program's folder on a file system that takes fewer records than a
// capture writes, full at each point where the report is written out: at a
// write of the full buffer in the middle of the capture, at the tick's flush
// and at the close in Stop. The file keeps every record that got out whole
// and no part of any other; the summary counts those.
TEST_F(ReportPage, AFullDiskKeepsWholeRecordsAndTheSummaryCountsThem) {
    enum Point { AtTick, AtStop, AtFullBuffer };
    // The full buffer last: frames that its capture did not take stay queued.
    for (const Point point : {AtTick, AtStop, AtFullBuffer}) {
        SCOPED_TRACE(point);
        const SmallTmpfs disk(32 * 1024);
        if (!disk.Mounted()) {
            GTEST_SKIP() << disk.WhyNot();
        }
        const std::string report = disk.Path() + "/report.data";
        TForm1& w = CreateUntimed(disk.Path());
        Start();
        if (point == AtFullBuffer) {
            // More than the 64 KiB buffer holds: it is written out in a hand-over.
            for (int i = 0; i < 2500; ++i) {
                fake::QueueFrame(UdpFrame(), 60);
            }
            ASSERT_TRUE(RunUntil([&] { return TestAccess::Sniffer(w).CaptureEnded(); }));
            EXPECT_LT(PacketCount, 2500u);
            w.Timer1Timer(w.Timer1);
        } else {
            // More than the disk takes, less than the buffer holds.
            ASSERT_TRUE(Deliver(std::vector<Bytes>(1500, UdpFrame()), 60));
            ASSERT_EQ(GetBytes(report).size(), 0u);
            if (point == AtTick) {
                w.Timer1Timer(w.Timer1);
            } else {
                Stop();
            }
        }
        EXPECT_EQ(Boxes.Texts(), QStringList{"Disk full."});
        EXPECT_FALSE(Sniffing);
        EXPECT_FALSE(ReportFile.IsOpen());

        const std::string bytes = GetBytes(report);
        std::string written;
        while (written.size() < bytes.size()) {
            written += FrameRecords;
        }
        const std::size_t pairs = bytes.size() / FrameRecords.size();
        const std::size_t rest = bytes.size() % FrameRecords.size();
        EXPECT_TRUE(bytes == written.substr(0, bytes.size())) << "not the records as written";
        EXPECT_TRUE(rest == 0 || rest == SourceRecord.size()) << bytes.size();
        // What got out before the failure stays: most of the disk.
        EXPECT_GT(bytes.size(), 24u * 1024);

        // The summary, as the user gets it after a restart.
        Boxes.Clear();
        Close();
        TForm1& again = Create(QString::fromStdString(disk.Path()));
        QTest::mouseClick(again.SpeedButton15, Qt::LeftButton);
        const std::size_t sourceHits = pairs + (rest == 0 ? 0 : 1);
        EXPECT_EQ(
            ShownRows(*again.ListView4),
            (std::vector<QStringList>{
                {"1", "192.0.2.1", QString::number(sourceHits), QString::number(sourceHits * 60)},
                {"2", "198.51.100.7", QString::number(pairs), QString::number(pairs * 60)}}));
        EXPECT_TRUE(Boxes.Boxes().empty());
        Close();
    }
}

TEST_F(ReportPage, TheButtonFillsTheListWithOneNumberedRowPerAddress) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "192.168.1.5\r\n100\r\n10.0.0.7\r\n60\r\n192.168.1.5\r\n40\r\n");
    const std::vector<QStringList> expected{{"1", "192.168.1.5", "2", "140"},
                                            {"2", "10.0.0.7", "1", "60"}};
    // A summary that appended to the list instead of refilling it would show four rows on the
    // second pass.
    for (int run = 0; run < 2; ++run) { // running it again gives the same rows
        QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
        EXPECT_EQ(ShownRows(*w.ListView4), expected);
    }
    const QAbstractItemModel& model = *w.ListView4->model();
    // Column 3 holds the sums, column 2 the counts. The & picks out a single flag, so a vertical
    // alignment stored in the same value does not disturb the check.
    EXPECT_TRUE(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_TRUE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(ReportPage, TheListDrawsGridLinesBetweenItsCells) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "10.0.0.1\r\n5\r\n10.0.0.2\r\n7\r\n");
    // Pixels are read further down, so the page is made current and the window shown first, to
    // give the list its on-screen layout.
    w.PageControl1->setCurrentWidget(w.TabSheet4);
    w.show();
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    ASSERT_EQ(ShownRows(*w.ListView4).size(), 2u);
    TAdvListView& list = *w.ListView4;
    const QImage image = list.viewport()->grab().toImage();
    // Cell positions are logical while the grabbed image is in device pixels: at a ratio of 2, the
    // logical point (10, 5) is read from pixel (20, 10).
    const qreal scale = image.devicePixelRatio();
    const auto pixel = [&](int X, int Y) { return image.pixelColor(QPoint(X, Y) * scale); };
    // Row 0 of the "Hits" column: the cell's middle is empty, its edges are lines.
    const int left = list.columnViewportPosition(2);
    // The last pixel inside the cell, where its line is expected: a cell that starts at 100 and is
    // 50 wide ends at 149.
    const int right = left + list.columnWidth(2) - 1;
    const int top = list.rowViewportPosition(0);
    const int bottom = top + list.rowHeight(0) - 1;
    const int middleX = (left + right) / 2;
    const int middleY = (top + bottom) / 2;
    const QColor inside = pixel(middleX, middleY);
    EXPECT_NE(pixel(right, middleY), inside);
    EXPECT_NE(pixel(middleX, bottom), inside);
    EXPECT_EQ(pixel(right, middleY), pixel(middleX, bottom));
}

// The list has no images: its rows are as high as a line of its text, as in
// a tree list of the same font, and its grid line.
TEST_F(ReportPage, RowsAreAsHighAsALineOfText) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "10.0.0.1\r\n5\r\n");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    ASSERT_EQ(ShownRows(*w.ListView4).size(), 1u);
    QTreeWidget textOnly;
    textOnly.setFont(w.ListView4->font());
    textOnly.setRootIsDecorated(false);
    auto* item = new QTreeWidgetItem(QStringList{"1", "10.0.0.1"});
    textOnly.addTopLevelItem(item);
    const int line = textOnly.visualItemRect(item).height();
    // The one pixel of slack is the grid line: a text line of 17 pixels allows a row of 17 or 18.
    EXPECT_GE(w.ListView4->rowHeight(0), line);
    EXPECT_LE(w.ListView4->rowHeight(0), line + 1);
}

TEST_F(ReportPage, AMissingReportIsSaidAndLeavesTheListEmpty) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "a\r\n1\r\n");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    // The row has to be there first, or the empty list below would not show that a failed summary
    // clears the old rows.
    ASSERT_EQ(ShownRows(*w.ListView4).size(), 1u);
    QFile::remove(QString::fromStdString(ReportFileName()));
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_TRUE(ShownRows(*w.ListView4).empty());
    EXPECT_EQ(Boxes.Texts(), QStringList{"File not found."});
}

TEST_F(ReportPage, AnEmptyReportGivesNoRowsAndNoMessage) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_TRUE(ShownRows(*w.ListView4).empty());
    EXPECT_TRUE(Boxes.Boxes().empty());
}

// A FIFO as the report held the window in open() for ever.
TEST_F(ReportPage, AReportThatIsAFifoIsRefusedAtTheSummaryAndAtTheStart) {
    using namespace std::chrono_literals;
    TForm1& w = Create();
    ASSERT_EQ(::mkfifo(ReportFileName().c_str(), 0644), 0);
    // The watchdog covers both clicks; that it has not fired at the end shows that neither of them
    // hung on the FIFO.
    const TFifoWatchdog watchdog(ReportFileName(), 5s);
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_TRUE(ShownRows(*w.ListView4).empty());
    EXPECT_EQ(Boxes.Texts(), QStringList{"File access denied."});

    Boxes.Clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), QStringList{"File access denied."});
    EXPECT_FALSE(Sniffing);
    EXPECT_FALSE(watchdog.Fired());
    struct stat info {};
    // lstat looks at the name itself, so this also shows that the refused report was neither
    // removed nor replaced by a plain file.
    ASSERT_EQ(::lstat(ReportFileName().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
