// The packet list as the user meets it: what it shows, in which colours, and
// what clicks do to it.
#include "TAdvListView.h"
#include "TestApplication.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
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

    // The caption goes to column 0 and the sub-items to the columns after it; a shorter list
    // leaves the last cells missing. The row only reaches the view's model when events are
    // processed.
    void AddRow(std::string_view Caption, std::initializer_list<std::string_view> SubItems) {
        View.AddItem(Caption);
        for (const std::string_view Text : SubItems) {
            View.AddSubItem(Text);
        }
    }

    // Reads the text from the model, not from the list's own data. An invalid index also gives an
    // empty string, so an expected "" means something only once the row count has been checked.
    QString Shown(int Row, int Column) const {
        return View.model()->index(Row, Column).data(Qt::DisplayRole).toString();
    }

    // Counts the pixels of a cell's area that are near a colour.
    int PixelsNear(const QImage& Image, int Row, int Column, QColor Color) const {
        // visualRect counts from the viewport's corner, but the picture shows the whole widget
        // with its header. The shift brings both to the same origin.
        const QRect Cell = View.visualRect(View.model()->index(Row, Column))
                               .translated(View.viewport()->mapTo(&View, QPoint(0, 0)));
        int Count = 0;
        for (int Y = Cell.top(); Y <= Cell.bottom(); ++Y) {
            for (int X = Cell.left(); X <= Cell.right(); ++X) {
                const QColor P = Image.pixelColor(X, Y);
                // Each channel may be off by up to 59, so that smoothed letter edges still count,
                // while pure red, blue, green and yellow stay apart.
                if (std::abs(P.red() - Color.red()) < 60 &&
                    std::abs(P.green() - Color.green()) < 60 &&
                    std::abs(P.blue() - Color.blue()) < 60) {
                    ++Count;
                }
            }
        }
        return Count;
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

// The first row never gets an image index and must show image 0, the yellow one. An image has 256
// pixels, so more than 100 proves it is there even if the cell cuts some off. Column 1 of the
// second row must stay free of green, as the image belongs to the caption cell.
TEST_F(ListView, RowImageShowsBesideTheCaption) {
    QPixmap Out(16, 16), In(16, 16);
    Out.fill(Qt::yellow);
    In.fill(Qt::green);
    View.SetSmallImages({Out, In});
    AddRow("", {"O"});
    AddRow("", {"I"});
    View.SetImageIndex(1, 1);
    const QImage Image = Render();

    EXPECT_GT(PixelsNear(Image, 0, 0, Qt::yellow), 100);
    EXPECT_EQ(PixelsNear(Image, 0, 0, Qt::green), 0);
    EXPECT_GT(PixelsNear(Image, 1, 0, Qt::green), 100);
    EXPECT_EQ(PixelsNear(Image, 1, 1, Qt::green), 0);
}

// The colour set for a row must hold in all three of its columns. The sub-item handler then
// changes a single cell: row 2 stays red in column 1 and turns green in column 2, with no red left
// there.
TEST_F(ListView, CustomDrawEventsColourRowsAndCells) {
    std::vector<int> ItemsDrawn;
    View.OnCustomDrawItem = [&](TAdvListView* Sender, int Item, QStyle::State, bool& DefaultDraw) {
        ItemsDrawn.push_back(Item);
        Sender->Canvas().FontColor = Item % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        DefaultDraw = Item != 3; // row 3 paints itself, here: nothing
    };
    View.OnCustomDrawSubItem = [](TAdvListView* Sender, int Item, int SubItem, QStyle::State,
                                  bool&) {
        // SubItem 2 is the cell in column 2, since the caption is column 0 and sub-items count
        // from 1.
        if (Item == 2 && SubItem == 2) {
            Sender->Canvas().FontColor = QColor(0, 160, 0);
        }
    };
    for (int I = 0; I < 4; ++I) {
        AddRow("MMMM", {"MMMM", "MMMMMMMM"});
    }
    const QImage Image = Render();

    EXPECT_NE(std::find(ItemsDrawn.begin(), ItemsDrawn.end(), 1), ItemsDrawn.end());
    for (int Column = 0; Column < 3; ++Column) {
        SCOPED_TRACE(Column);
        EXPECT_GT(PixelsNear(Image, 0, Column, Qt::red), 10);
        EXPECT_EQ(PixelsNear(Image, 0, Column, Qt::blue), 0);
        EXPECT_GT(PixelsNear(Image, 1, Column, Qt::blue), 10);
        EXPECT_EQ(PixelsNear(Image, 1, Column, Qt::red), 0);
        EXPECT_EQ(PixelsNear(Image, 3, Column, Qt::red), 0);
        EXPECT_EQ(PixelsNear(Image, 3, Column, Qt::black), 0);
    }
    EXPECT_GT(PixelsNear(Image, 2, 1, Qt::red), 10);
    EXPECT_GT(PixelsNear(Image, 2, 2, QColor(0, 160, 0)), 10);
    EXPECT_EQ(PixelsNear(Image, 2, 2, Qt::red), 0);
}

// Count rises with each AddItem, while the model stays at 0 rows until events are processed. All
// 1000 rows then arrive with one rowsInserted signal, so the view updates once and not a thousand
// times.
TEST_F(ListView, RowsReachTheViewInOneBatchPerPass) {
    QSignalSpy Inserted(View.model(), &QAbstractItemModel::rowsInserted);
    for (int I = 0; I < 1000; ++I) {
        AddRow("", {"I"});
    }
    EXPECT_EQ(View.Count(), 1000);
    EXPECT_EQ(View.model()->rowCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(View.model()->rowCount(), 1000);
    EXPECT_EQ(Inserted.count(), 1);
}

TEST_F(ListView, NewestRowSelectedScrolledToAndFocusedOnceABatch) {
    View.show();
    View.activateWindow();
    // A widget has the keyboard focus only in an active window, so the focus check below would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&View));
    QSignalSpy Current(View.selectionModel(), &QItemSelectionModel::currentChanged);
    // All 500 requests fall into one batch. Nothing is selected before events run, and then the
    // current row changes once, straight to 499.
    for (int I = 0; I < 500; ++I) {
        AddRow("", {std::to_string(I)});
        View.SelectNewestSoon();
    }
    EXPECT_EQ(View.Selected(), -1);
    QApplication::processEvents();

    EXPECT_EQ(View.Selected(), 499);
    EXPECT_EQ(Current.count(), 1);
    EXPECT_TRUE(View.hasFocus());
    const QRect Newest = View.visualRect(View.model()->index(499, 0));
    EXPECT_TRUE(View.viewport()->rect().contains(Newest.center()));

    // A row that follows at once reaches the view with the next batch.
    AddRow("", {"500"});
    View.SelectNewestSoon();
    QDeadlineTimer Deadline(2000);
    // One pass may come too early for the next batch, so events are processed until the row is
    // selected, for at most two seconds. The count of 2 afterwards shows that there was no step in
    // between.
    while (View.Selected() != 500 && !Deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(View.Selected(), 500);
    EXPECT_EQ(Current.count(), 2);
}

// The rows are added as b, a, so sorting by the clicked column would swap them. The pictures
// before and after must match exactly, which also rules out a sort arrow or a selection.
TEST_F(ListView, HeaderClickChangesNothing) {
    AddRow("", {"b"});
    AddRow("", {"a"});
    const QImage Before = Render();
    const QHeaderView* Header = View.horizontalHeader();
    const QPoint OnIO(Header->sectionViewportPosition(1) + 10, Header->height() / 2);
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, OnIO);
    QApplication::processEvents();

    EXPECT_EQ(Shown(0, 1), "b");
    EXPECT_EQ(Shown(1, 1), "a");
    EXPECT_EQ(View.Selected(), -1);
    EXPECT_EQ(View.grab().toImage(), Before);
}

TEST_F(ListView, DoubleClickNotifiesAndEditsNothing) {
    AddRow("", {"I", "data"});
    int Clicks = 0;
    View.OnDblClick = [&](TAdvListView* Sender) {
        EXPECT_EQ(Sender, &View);
        ++Clicks;
    };
    Render();
    // The cell's place is known only once the view has been shown and its row has arrived, so
    // Render comes first.
    const QPoint OnCell = View.visualRect(View.model()->index(0, 2)).center();
    QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, OnCell);
    // F2 is the usual key to start editing in a Qt view. An open editor would be a child widget of
    // the viewport, which is why none may be found there.
    QTest::keyClick(View.viewport(), Qt::Key_F2);
    QApplication::processEvents();

    EXPECT_EQ(Clicks, 1);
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
