// The two skip lists as the user edits them on the Setup page, their files,
// and the double click that offers a packet's source address.
#include "FifoWatchdog.h"
#include "SetupWindow.h"
#include "SmallTmpfs.h"

#include <QListWidget>
#include <QSignalSpy>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Entries = std::vector<std::string>;

// One skip list with its controls and file.
struct Side {
    const char* Name;
    // Members of the form are named by pointer, so that one test body can drive either list:
    // window.*side.List is that window's own widget.
    QListWidget* Ui_TForm1::*List;
    QLineEdit* Ui_TForm1::*Edit;
    QToolButton* Ui_TForm1::*Add;
    QToolButton* Ui_TForm1::*Delete;
    std::string_view File;
    // The other list's file, which an edit on this side must leave alone.
    std::string_view OtherFile;
};

// The port side has to stay first: the test with the very long list writes the port file and then
// opens Sides[0].
const Side Sides[] = {
    {"port", &Ui_TForm1::skiplist, &Ui_TForm1::Edit1, &Ui_TForm1::SpeedButton5,
     &Ui_TForm1::SpeedButton4, PortSkipListName, IpSkipListName},
    {"ip", &Ui_TForm1::ipskiplist, &Ui_TForm1::Edit2, &Ui_TForm1::SpeedButton14,
     &Ui_TForm1::SpeedButton13, IpSkipListName, PortSkipListName},
};

// The Setup page of a started window, driven as the user does.
class SetupPage {
public:
    // Simulated mouse clicks need visible widgets, so the Setup page is made current first. Only
    // references are kept, so the window has to outlive this object.
    SetupPage(TForm1& Window, const Side& S) : FWindow(Window), FSide(S) {
        Window.PageControl1->setCurrentWidget(Window.TabSheet2);
    }

    QListWidget* List() const { return FWindow.*FSide.List; }
    QLineEdit* Edit() const { return FWindow.*FSide.Edit; }

    void Add(const QString& Typed) const {
        // Typed keys go into whatever text is there, and a failed Add leaves its text behind.
        Edit()->clear();
        QTest::keyClicks(Edit(), Typed);
        QTest::mouseClick(FWindow.*FSide.Add, Qt::LeftButton);
    }
    void Select(int Row) const {
        QListWidget* list = List();
        // An item view takes mouse events on its viewport, in the viewport's coordinates. The row
        // has to exist and be in view for the click to hit it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(Row)).center());
        // A failed ASSERT returns only from this helper; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(list->currentRow(), Row);
    }
    void Delete() const { QTest::mouseClick(FWindow.*FSide.Delete, Qt::LeftButton); }
    bool NothingSelected() const { return List()->selectedItems().isEmpty(); }

private:
    TForm1& FWindow;
    const Side& FSide;
};

using SkipLists = SetupWindow;

TEST_F(SkipLists, AddAppendsTheTextAsTypedAndRewritesTheFile) {
    for (const Side& side : Sides) {
        SCOPED_TRACE(side.Name);
        // Without a fresh folder the second round would find the port file of the first and fail
        // the check on OtherFile.
        QDir(Program.path()).removeRecursively();
        QDir().mkpath(Program.path());
        const SetupPage page(Start(), side);

        page.Add("80");
        EXPECT_EQ(Lines(page.List()), Entries{"80"});
        EXPECT_EQ(GetBytes(FileIn(side.File)), "80\r\n");
        EXPECT_TRUE(page.Edit()->text().isEmpty());

        page.Add("");
        page.Add("80");
        // With row 0 selected, the next entry must still go to the end, and the selection must
        // stay on row 0.
        page.Select(0);
        page.Add(" 443 ");
        const Entries expected{"80", "", "80", " 443 "};
        EXPECT_EQ(Lines(page.List()), expected);
        EXPECT_EQ(GetBytes(FileIn(side.File)), "80\r\n\r\n80\r\n 443 \r\n");
        EXPECT_EQ(page.List()->selectedItems(), QList{page.List()->item(0)});
        EXPECT_FALSE(Exists(side.OtherFile));

        // The next start finds the list as it was left.
        const SetupPage again(Start(), side);
        EXPECT_EQ(Lines(again.List()), expected);
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(SkipLists, DeleteRemovesTheSelectedLineAndWritesTheFileEitherWay) {
    for (const Side& side : Sides) {
        SCOPED_TRACE(side.Name);
        const SetupPage page(Start(), side);

        // Nothing to remove: the file is written all the same.
        page.Delete();
        ASSERT_TRUE(Exists(side.File));
        EXPECT_EQ(GetBytes(FileIn(side.File)), "");
        PutBytes(FileIn(side.File), "changed from outside\r\n");
        page.Delete();
        EXPECT_EQ(GetBytes(FileIn(side.File)), "");

        for (const char* entry : {"a", "b", "c"}) {
            page.Add(entry);
        }
        page.Select(1);
        page.Delete();
        EXPECT_EQ(Lines(page.List()), (Entries{"a", "c"}));
        EXPECT_TRUE(page.NothingSelected());
        EXPECT_EQ(GetBytes(FileIn(side.File)), "a\r\nc\r\n");

        page.Delete();
        EXPECT_EQ(Lines(page.List()), (Entries{"a", "c"}));
        page.Select(1);
        page.Delete();
        page.Select(0);
        page.Delete();
        EXPECT_TRUE(Lines(page.List()).empty());
        EXPECT_EQ(GetBytes(FileIn(side.File)), "");
        EXPECT_TRUE(Exists(side.File));
        Close();
        QFile::remove(QString::fromStdString(FileIn(side.File)));
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(SkipLists, EntriesReadAtStartUpAreWrittenBackByteForByteWithCrLf) {
    for (const Side& side : Sides) {
        SCOPED_TRACE(side.Name);
        // Three different ends in one file: \n, \r and none at all, so three entries. The bytes
        // \xe9 are not valid UTF-8 and must survive the way through the list widget; the next Add
        // rewrites every line with \r\n.
        PutBytes(FileIn(side.File), "\xe9t\xe9\n21\r22");
        const SetupPage page(Start(), side);
        EXPECT_EQ(page.List()->count(), 3);
        page.Add("80");
        EXPECT_EQ(GetBytes(FileIn(side.File)), "\xe9t\xe9\r\n21\r\n22\r\n80\r\n");
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

// A program directory that nobody may write to, root included: a read-only
// tmpfs for root, a directory without write permission for anyone else.
class ReadOnlyDir {
public:
    // Permission bits do not stop root, so root gets a small file system that can be made
    // read-only; FDisk stays null for anyone else.
    ReadOnlyDir() : FDisk(::geteuid() == 0 ? std::make_unique<SmallTmpfs>(64 * 1024) : nullptr) {}
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;
    // Runs before the members are destroyed and gives the write permission back, so that
    // QTemporaryDir can then delete what is in the folder.
    ~ReadOnlyDir() { ::chmod(FDir.path().toLocal8Bit().constData(), 0700); }

    // False only for root when the mount failed; the test is then skipped.
    bool Usable() const { return !FDisk || FDisk->Mounted(); }
    QString Path() const { return FDisk ? QString::fromStdString(FDisk->Path()) : FDir.path(); }
    // Files have to be put in place before this call. Mode 0500 still lets the owner list and
    // enter the folder but not create anything in it.
    bool MakeReadOnly() const {
        return FDisk ? FDisk->MakeReadOnly()
                     : ::chmod(FDir.path().toLocal8Bit().constData(), 0500) == 0;
    }

private:
    QTemporaryDir FDir;
    std::unique_ptr<SmallTmpfs> FDisk;
};

TEST_F(SkipLists, AnUnwritableDirectoryKeepsTheListsChangeAndTheFilesOldContent) {
    for (const Side& side : Sides) {
        SCOPED_TRACE(side.Name);
        const ReadOnlyDir dir;
        if (!dir.Usable()) {
            GTEST_SKIP() << "no read-only file system to test on";
        }
        const std::string file = ProgramFile(dir.Path().toStdString(), side.File);
        PutBytes(file, "old\r\n");
        ASSERT_TRUE(dir.MakeReadOnly());
        TForm1& window = Create(dir.Path());
        window.show();
        const SetupPage page(window, side);
        ASSERT_EQ(Lines(page.List()), Entries{"old"});
        const QString error = QString::fromStdString("Cannot create file " + file + ".");

        Boxes.Clear();
        page.Add("new");
        EXPECT_EQ(Boxes.Texts(), QStringList{error});
        EXPECT_EQ(Lines(page.List()), (Entries{"old", "new"}));
        EXPECT_EQ(page.Edit()->text(), "new");
        EXPECT_EQ(GetBytes(file), "old\r\n");

        Boxes.Clear();
        page.Select(0);
        page.Delete();
        EXPECT_EQ(Boxes.Texts(), QStringList{error});
        EXPECT_EQ(Lines(page.List()), Entries{"new"});
        EXPECT_EQ(GetBytes(file), "old\r\n");
        Close();
    }
}

// A FIFO under a list's name held the window in open() for ever at start-up.
TEST_F(SkipLists, AListFileThatIsAFifoIsReportedAndTheWindowGoesOn) {
    using namespace std::chrono_literals;
    for (const Side& side : Sides) {
        SCOPED_TRACE(side.Name);
        QDir(Program.path()).removeRecursively();
        QDir().mkpath(Program.path());
        const std::string file = FileIn(side.File);
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        Boxes.Clear();
        // Made before the window starts, since loading the list is the first step that could hang.
        // It also covers the save after Add.
        const TFifoWatchdog watchdog(file, 5s);
        const SetupPage page(Start(), side);
        EXPECT_EQ(Boxes.Texts(),
                  QStringList{QString::fromStdString("Cannot open file " + file + ".")});
        EXPECT_TRUE(page.List()->count() == 0);

        Boxes.Clear();
        // The entry is taken into the list, but saving over the FIFO is refused rather than
        // replacing it.
        page.Add("80");
        EXPECT_EQ(Boxes.Texts(),
                  QStringList{QString::fromStdString("Cannot create file " + file + ".")});
        EXPECT_EQ(Lines(page.List()), Entries{"80"});
        EXPECT_FALSE(watchdog.Fired());
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        Close();
    }
}

// Loading once took minutes: each line rebuilt the packets' copy of the list.
TEST_F(SkipLists, AHundredThousandLineListLoadsWholeAtStartUp) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += std::to_string(i) + "\r\n";
    }
    PutBytes(FileIn(PortSkipListName), bytes);
    const SetupPage page(Start(), Sides[0]);
    ASSERT_EQ(page.List()->count(), 100000);
    EXPECT_EQ(page.List()->item(99999)->text(), "99999");
    page.Add("x");
    EXPECT_EQ(GetBytes(FileIn(PortSkipListName)), bytes + "x\r\n");
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

// Packet rows as the per-packet handler adds them: caption, IO, Source,
// Destination and the rest.
void AddPacketRow(TAdvListView* List, const char* Io, const char* Source, const char* Dest) {
    List->AddItem();
    for (const char* text : {Io, Source, Dest, "TCP", "1025", "80", "0", "1", "24", "GET"}) {
        List->AddSubItem(text);
    }
}

void DoubleClickAt(TAdvListView* List, QPoint Where) {
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, Where);
}

QPoint RowCentre(TAdvListView* List, int Row) {
    // The centre of the row's Source cell, column 2. The row has to be known to the view already,
    // or the rectangle is empty.
    return List->visualRect(List->model()->index(Row, 2)).center();
}

TEST_F(SkipLists, DoubleClickOnAPacketRowOffersItsSourceAddress) {
    TForm1& window = Start();
    TAdvListView* list = window.listview1;
    AddPacketRow(list, "Out", "10.0.0.1", "10.0.0.2");
    AddPacketRow(list, "In", "192.168.1.7", "10.0.0.1");
    QApplication::processEvents(); // the view learns of the rows
    ASSERT_EQ(list->model()->rowCount(), 2);
    window.Edit2->setText("typed before");

    // Below the last row, with no row selected: nothing happens.
    ASSERT_EQ(list->Selected(), -1);
    // The point lies 5 pixels above the bottom of the viewport, which is below two rows only while
    // the list is taller than they are.
    DoubleClickAt(list, QPoint(40, list->viewport()->height() - 5));
    EXPECT_EQ(window.Edit2->text(), "typed before");
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet1);

    // Row 1 has another source than row 0, so taking the wrong row would show in Edit2.
    DoubleClickAt(list, RowCentre(list, 1));
    EXPECT_EQ(window.Edit2->text(), "192.168.1.7");
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet2);
    // The address is only offered: nothing enters the list or its file until the user presses the
    // Add button.
    EXPECT_EQ(window.ipskiplist->count(), 0);
    EXPECT_FALSE(Exists(IpSkipListName));
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(SkipLists, DoubleClickDuringACaptureShowsTheHiddenSetupPage) {
    TForm1& window = Start();
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Sniffing);
    QTabWidget* pages = window.PageControl1;
    // Starting the capture hides the Setup tab. This is checked first, since otherwise the page
    // shown after the double click would prove nothing.
    ASSERT_FALSE(pages->isTabVisible(pages->indexOf(window.TabSheet2)));
    TAdvListView* list = window.listview1;
    AddPacketRow(list, "In", "172.16.0.4", "10.0.0.1");
    QApplication::processEvents();

    DoubleClickAt(list, RowCentre(list, 0));
    EXPECT_EQ(pages->currentWidget(), window.TabSheet2);
    EXPECT_TRUE(window.TabSheet2->isVisible());
    EXPECT_EQ(window.Edit2->text(), "172.16.0.4");

    // Added while packets arrive.
    QTest::mouseClick(window.SpeedButton14, Qt::LeftButton);
    EXPECT_EQ(Lines(window.ipskiplist), Entries{"172.16.0.4"});
    EXPECT_EQ(GetBytes(FileIn(IpSkipListName)), "172.16.0.4\r\n");
    // Neither showing the Setup page nor saving the list may end the running capture.
    EXPECT_TRUE(Sniffing);
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

} // namespace
