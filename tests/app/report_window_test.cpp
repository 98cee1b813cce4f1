// The Reports page's summary as the user sees it in the report list.
#include "FifoWatchdog.h"
#include "FlowWindow.h"
#include "TestApplication.h"

#include <chrono>
#include <sys/stat.h>

namespace {

class ReportPage : public FlowWindow {};

std::vector<QStringList> Rows(const QTreeWidget& List) {
    std::vector<QStringList> rows;
    for (int r = 0; r < List.topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << List.topLevelItem(r)->text(c);
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(ReportPage, TheButtonFillsTheListWithOneNumberedRowPerAddress) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "192.168.1.5\r\n100\r\n10.0.0.7\r\n60\r\n192.168.1.5\r\n40\r\n");
    const std::vector<QStringList> expected{{"1", "192.168.1.5", "2", "140"},
                                            {"2", "10.0.0.7", "1", "60"}};
    for (int run = 0; run < 2; ++run) { // running it again gives the same rows
        QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
        EXPECT_EQ(Rows(*w.ListView4), expected);
    }
    EXPECT_TRUE(w.ListView4->topLevelItem(0)->textAlignment(3) & Qt::AlignRight);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(ReportPage, AMissingReportIsSaidAndLeavesTheListEmpty) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "a\r\n1\r\n");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    ASSERT_EQ(w.ListView4->topLevelItemCount(), 1);
    QFile::remove(QString::fromStdString(ReportFileName()));
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_EQ(w.ListView4->topLevelItemCount(), 0);
    EXPECT_EQ(Boxes.Texts(), QStringList{"File not found."});
}

TEST_F(ReportPage, AnEmptyReportGivesNoRowsAndNoMessage) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_EQ(w.ListView4->topLevelItemCount(), 0);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

// A FIFO as the report held the window in open() for ever.
TEST_F(ReportPage, AReportThatIsAFifoIsRefusedAtTheSummaryAndAtTheStart) {
    using namespace std::chrono_literals;
    TForm1& w = Create();
    ASSERT_EQ(::mkfifo(ReportFileName().c_str(), 0644), 0);
    const TFifoWatchdog watchdog(ReportFileName(), 5s);
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
    EXPECT_EQ(w.ListView4->topLevelItemCount(), 0);
    EXPECT_EQ(Boxes.Texts(), QStringList{"File access denied."});

    Boxes.Clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts(), QStringList{"File access denied."});
    EXPECT_FALSE(Sniffing);
    EXPECT_FALSE(watchdog.Fired());
    struct stat info {};
    ASSERT_EQ(::lstat(ReportFileName().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
