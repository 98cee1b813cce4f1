// The error box with its handler guard, and the hint timing.
#include "ErrorBox.h"
#include "Errors.h"
#include "FlatHint.h"
#include "Guard.h"
#include "RunUntil.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ErrorBox, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    struct Case {
        const char* Message;
        const char* Shown;
    };
    const Case cases[] = {
        {"File not found", "File not found."},
        {"I/O error 77", "I/O error 77."},
        {"Done.", "Done."},
        {"Cannot open \"a\"", "Cannot open \"a\""},
        {"(see above)", "(see above)"},
        {"path/", "path/."},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown))
            << c.Message;
    }
}

// What the last box held; Count tells how many there were.
struct ShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    int Count = 0;
};

// Runs Handler in the guard and reads, then closes, each box it shows.
ShownBox RunGuarded(const std::function<void()>& Handler) {
    ShownBox shown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // The new value is built in full before it is assigned, so shown.Count is still the
            // old count here.
            shown = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     shown.Count + 1};
            box->button(QMessageBox::Ok)->click();
        }
    });
    // Must run before Guarded is called: a box holds that call in its modal loop, and the timer
    // firing inside the loop is what closes it.
    reader.start(10);
    Guarded(Handler);
    return shown;
}

TEST(Guard, ShowsAThrownErrorInTheErrorBoxAndGoesOn) {
    struct Case {
        const char* Name;
        std::function<void()> Throw;
        const char* Text;
    };
    // One case for each kind of error: the program's own, one known by its code, and a standard
    // exception. The expected texts carry the full stop that ErrorBoxText adds.
    const std::vector<Case> cases{
        {"message", [] { throw Exception("Invalid port"); }, "Invalid port."},
        {"run-time I/O error", [] { throw EInOutError(2); }, "File not found."},
        {"other", [] { throw std::runtime_error("out of range"); }, "out of range."},
    };
    for (const Case& c : cases) {
        const ShownBox box = RunGuarded(c.Throw);
        EXPECT_EQ(box.Count, 1) << c.Name;
        EXPECT_EQ(box.Title, QCoreApplication::applicationName()) << c.Name;
        EXPECT_EQ(box.Text, QString::fromUtf8(c.Text)) << c.Name;
        EXPECT_EQ(box.Icon, QMessageBox::Critical) << c.Name;
        EXPECT_EQ(box.Buttons, QMessageBox::Ok) << c.Name;
    }
}

TEST(Guard, ShowsNothingWhenTheHandlerSucceeds) {
    bool ran = false;
    // A box would have blocked the call until the timer had counted it, so 0 shows that none came
    // up.
    EXPECT_EQ(RunGuarded([&] { ran = true; }).Count, 0);
    EXPECT_TRUE(ran);
}

class Hints : public testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 100);
        first.setGeometry(0, 0, 100, 30);
        second.setGeometry(100, 0, 100, 30);
        plain.setGeometry(200, 0, 100, 30);
        first.setToolTip("first hint");
        second.setToolTip("second hint");
        window.show();
        // A failure here keeps the test body from running, as hints could not be judged over a
        // window that is not on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The tooltip belongs to the application, not to the fixture, so one left up could be seen by
    // the next test.
    void TearDown() override { QToolTip::hideText(); }

    // The event is delivered directly and handled before the call returns, so PendingPause can be
    // asked right after it. The real pointer does not move.
    static void MoveOnto(QWidget& Widget) {
        const QPoint local(10, 10);
        QMouseEvent move(QEvent::MouseMove, local, Widget.mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Widget, &move);
    }

    TFlatHint hint;
    // Stands before its children so that it is destroyed after them. In the other order it would
    // try to delete children that are members and not on the heap.
    QWidget window;
    QWidget first{&window};
    QWidget second{&window};
    QWidget plain{&window};
};

TEST_F(Hints, ShowAfterTheLongPauseThenFollowAfterTheShortOne) {
    MoveOnto(first);
    EXPECT_EQ(hint.PendingPause(), TFlatHint::HintPause);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(RunUntil([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_EQ(QToolTip::text(), "first hint");

    MoveOnto(second);
    EXPECT_EQ(hint.PendingPause(), TFlatHint::HintShortPause);
    EXPECT_TRUE(RunUntil([] { return QToolTip::text() == "second hint"; }, 3000));

    MoveOnto(plain);
    EXPECT_EQ(hint.PendingPause(), -1);
    EXPECT_TRUE(RunUntil([] { return !QToolTip::isVisible(); }, 1000));
}

// Left to itself, Qt would answer this event by showing the widget's tooltip at once, without the
// pauses of TFlatHint.
TEST_F(Hints, QtsOwnToolTipEventShowsNothing) {
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), first.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&first, &help);
    QTest::qWait(50);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(Hints, AShownHintGoesAwayByItself) {
    MoveOnto(first);
    ASSERT_TRUE(RunUntil([] { return QToolTip::isVisible(); }, 3000));
    // Qt's own time would keep it up for ten seconds.
    EXPECT_TRUE(RunUntil([] { return !QToolTip::isVisible(); }, 8000));
}

} // namespace
