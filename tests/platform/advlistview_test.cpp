// The packet list as the user meets it: what it shows, in which colours, and
// what clicks do to it.
#include "RunUntil.h"
#include "TAdvListView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ListView : public ::testing::Test {
protected:
    void SetUp() override {
        View.resize(400, 300);
        View.AddColumn("S", 40);
        View.AddColumn("IO", 60);
        View.AddColumn("Data", 120, TColumnAlign::Left, TCellDecoding::Latin1);
    }

    void AddRow(std::string_view Caption, std::initializer_list<std::string_view> SubItems) {
        View.AddItem(Caption);
        for (const std::string_view text : SubItems) {
            View.AddSubItem(text);
        }
    }

    // Reads the text from the model, not from the list's own data. An invalid index also gives an
    // empty string, so an expected "" means something only once the row count has been checked.
    QString Shown(int Row, int Column) const {
        return View.model()->index(Row, Column).data(Qt::DisplayRole).toString();
    }

    // Counts the pixels of a cell's area that are near a colour.
    int PixelsNear(const QImage& Image, int Row, int Column, QColor Color) const {
        const QRect cell = View.visualRect(View.model()->index(Row, Column))
                               .translated(View.viewport()->mapTo(&View, QPoint(0, 0)));
        int count = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor p = Image.pixelColor(x, y);
                if (std::abs(p.red() - Color.red()) < 60 &&
                    std::abs(p.green() - Color.green()) < 60 &&
                    std::abs(p.blue() - Color.blue()) < 60) {
                    ++count;
                }
            }
        }
        return count;
    }

    // The events must run between show and grab: they lay out the window and bring in the rows
    // added before.
    QImage Render() {
        View.show();
        QApplication::processEvents();
        return View.grab().toImage();
    }

    TAdvListView View;
};

// The Data column is decoded as Latin-1, so the single byte E9 becomes one é, which is C3 A9 in
// UTF-8. The second row has just one sub-item, and its missing Data cell must read as empty.
TEST_F(ListView, ShowsCaptionsCellsAndMissingCells) {
    AddRow("", {"I", "GET \xe9"});
    AddRow("cap", {"O"});
    QApplication::processEvents();

    ASSERT_EQ(View.model()->rowCount(), 2);
    EXPECT_EQ(View.model()->headerData(1, Qt::Horizontal).toString(), "IO");
    EXPECT_EQ(Shown(0, 0), "");
    EXPECT_EQ(Shown(0, 1), "I");
    EXPECT_EQ(Shown(0, 2), QString::fromUtf8("GET \xc3\xa9")); // one byte, one character
    EXPECT_EQ(Shown(1, 0), "cap");
    EXPECT_EQ(Shown(1, 2), "");
    EXPECT_EQ(View.horizontalHeader()->sectionSize(2), 120);
}

// Column S was added without a decoding, so the five bytes here must come out as three characters.
TEST_F(ListView, TypedTextIsUtf8) {
    AddRow("\xc3\xa9t\xc3\xa9", {});
    QApplication::processEvents();
    EXPECT_EQ(Shown(0, 0), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

TEST_F(ListView, RowImageShowsBesideTheCaption) {
    QPixmap out(16, 16), in(16, 16);
    out.fill(Qt::yellow);
    in.fill(Qt::green);
    View.SetSmallImages({out, in});
    AddRow("", {"O"});
    AddRow("", {"I"});
    View.SetImageIndex(1, 1);
    const QImage image = Render();

    EXPECT_GT(PixelsNear(image, 0, 0, Qt::yellow), 100);
    EXPECT_EQ(PixelsNear(image, 0, 0, Qt::green), 0);
    EXPECT_GT(PixelsNear(image, 1, 0, Qt::green), 100);
    EXPECT_EQ(PixelsNear(image, 1, 1, Qt::green), 0);
}

TEST_F(ListView, CustomDrawEventsColourRowsAndCells) {
    std::vector<int> itemsDrawn;
    View.OnCustomDrawItem = [&](TAdvListView* Sender, int Item, QStyle::State, bool& DefaultDraw) {
        itemsDrawn.push_back(Item);
        Sender->Canvas().FontColor = Item % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        DefaultDraw = Item != 3; // row 3 paints itself, here: nothing
    };
    View.OnCustomDrawSubItem = [](TAdvListView* Sender, int Item, int SubItem, QStyle::State,
                                  bool&) {
        if (Item == 2 && SubItem == 2) {
            Sender->Canvas().FontColor = QColor(0, 160, 0);
        }
    };
    for (int i = 0; i < 4; ++i) {
        AddRow("MMMM", {"MMMM", "MMMMMMMM"});
    }
    const QImage image = Render();

    EXPECT_NE(std::find(itemsDrawn.begin(), itemsDrawn.end(), 1), itemsDrawn.end());
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GT(PixelsNear(image, 0, column, Qt::red), 10);
        EXPECT_EQ(PixelsNear(image, 0, column, Qt::blue), 0);
        EXPECT_GT(PixelsNear(image, 1, column, Qt::blue), 10);
        EXPECT_EQ(PixelsNear(image, 1, column, Qt::red), 0);
        EXPECT_EQ(PixelsNear(image, 3, column, Qt::red), 0);
        EXPECT_EQ(PixelsNear(image, 3, column, Qt::black), 0);
    }
    EXPECT_GT(PixelsNear(image, 2, 1, Qt::red), 10);
    EXPECT_GT(PixelsNear(image, 2, 2, QColor(0, 160, 0)), 10);
    EXPECT_EQ(PixelsNear(image, 2, 2, Qt::red), 0);
}

TEST_F(ListView, RowsReachTheViewInOneBatchPerPass) {
    QSignalSpy inserted(View.model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i) {
        AddRow("", {"I"});
    }
    EXPECT_EQ(View.Count(), 1000);
    EXPECT_EQ(View.model()->rowCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(View.model()->rowCount(), 1000);
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(ListView, NewestRowSelectedScrolledToAndFocusedOnceABatch) {
    View.show();
    View.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&View));
    QSignalSpy current(View.selectionModel(), &QItemSelectionModel::currentChanged);
    for (int i = 0; i < 500; ++i) {
        AddRow("", {std::to_string(i)});
        View.SelectNewestSoon();
    }
    EXPECT_EQ(View.Selected(), -1);
    QApplication::processEvents();

    EXPECT_EQ(View.Selected(), 499);
    EXPECT_EQ(current.count(), 1);
    EXPECT_TRUE(View.hasFocus());
    const QRect newest = View.visualRect(View.model()->index(499, 0));
    EXPECT_TRUE(View.viewport()->rect().contains(newest.center()));

    // A row that follows at once reaches the view with the next batch.
    AddRow("", {"500"});
    View.SelectNewestSoon();
    EXPECT_TRUE(RunUntil([&] { return View.Selected() == 500; }));
    EXPECT_EQ(current.count(), 2);
}

TEST_F(ListView, HeaderClickChangesNothing) {
    AddRow("", {"b"});
    AddRow("", {"a"});
    const QImage before = Render();
    const QHeaderView* header = View.horizontalHeader();
    const QPoint onIo(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onIo);
    QApplication::processEvents();

    EXPECT_EQ(Shown(0, 1), "b");
    EXPECT_EQ(Shown(1, 1), "a");
    EXPECT_EQ(View.Selected(), -1);
    EXPECT_EQ(View.grab().toImage(), before);
}

TEST_F(ListView, DoubleClickNotifiesAndEditsNothing) {
    AddRow("", {"I", "data"});
    int clicks = 0;
    View.OnDblClick = [&](TAdvListView* Sender) {
        EXPECT_EQ(Sender, &View);
        ++clicks;
    };
    Render();
    const QPoint onCell = View.visualRect(View.model()->index(0, 2)).center();
    QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, onCell);
    QTest::keyClick(View.viewport(), Qt::Key_F2);
    QApplication::processEvents();

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(View.Selected(), 0);
    EXPECT_EQ(View.viewport()->findChildren<QWidget*>().size(), 0);
    EXPECT_EQ(Shown(0, 2), "data");
}

TEST_F(ListView, ClearEmptiesTheView) {
    AddRow("", {"I"});
    View.SelectNewestSoon();
    QApplication::processEvents();
    View.Clear();
    // Asks for the newest row when there is none left. The request must come to nothing, leaving
    // the selection at -1.
    View.SelectNewestSoon();
    QApplication::processEvents();
    EXPECT_EQ(View.Count(), 0);
    EXPECT_EQ(View.model()->rowCount(), 0);
    EXPECT_EQ(View.Selected(), -1);
}

} // namespace
