// The Reports page's summary as the user sees it in the report list.
#include "FlowWindow.h"
#include "ShownRows.h"
#include "TestApplication.h"

namespace {

class ReportPage : public FlowWindow {};

TEST_F(ReportPage, TheButtonFillsTheListWithOneNumberedRowPerAddress) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "192.168.1.5\r\n100\r\n10.0.0.7\r\n60\r\n192.168.1.5\r\n40\r\n");
    const std::vector<QStringList> expected{{"1", "192.168.1.5", "2", "140"},
                                            {"2", "10.0.0.7", "1", "60"}};
    for (int run = 0; run < 2; ++run) { // running it again gives the same rows
        QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
        EXPECT_EQ(ShownRows(*w.ListView4), expected);
    }
    const QAbstractItemModel& model = *w.ListView4->model();
    EXPECT_TRUE(model.index(0, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_TRUE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(ReportPage, AMissingReportIsSaidAndLeavesTheListEmpty) {
    TForm1& w = Create();
    PutBytes(ReportFileName(), "a\r\n1\r\n");
    QTest::mouseClick(w.SpeedButton15, Qt::LeftButton);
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

} // namespace
