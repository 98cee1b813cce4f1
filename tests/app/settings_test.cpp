// The default adapter and the start option: read when the window first shows,
// written by Save configuration, and what a failure on either way leaves.
#include "FifoWatchdog.h"
#include "SetupWindow.h"

#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

namespace {

using Entries = std::vector<std::string>;
using Settings = SetupWindow;

// The settings file's text for the given values, each quoted so that blanks stay.
std::string SettingsText(std::initializer_list<std::pair<const char*, std::string>> Values) {
    std::string text = "[General]\n";
    for (const auto& [name, value] : Values) {
        text += std::string(name) + "=" + value + "\n";
    }
    return text;
}

// Nothing inside the text is escaped, so it must not contain a quote or a backslash.
std::string Quoted(const std::string& Text) {
    return '"' + Text + '"';
}

// Goes by the adapter opens that the fake driver recorded, not by the Sniffing flag, so a capture
// that opened its adapter and then ended still counts as run.
bool CaptureRan() {
    return fake::Count(fake::Call::OpenAdapter) > 0;
}

TEST_F(Settings, FirstRunSelectsTheFirstAdapterStartsNothingAndCreatesNothing) {
    TForm1& window = Start();
    EXPECT_EQ(window.combobox1->currentIndex(), 0);
    EXPECT_EQ(window.combobox2->currentIndex(), 0);
    EXPECT_FALSE(window.startbox->isChecked());
    EXPECT_TRUE(window.SpeedButton2->isChecked());
    EXPECT_FALSE(CaptureRan());
    EXPECT_EQ(window.skiplist->count() + window.ipskiplist->count(), 0);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
    // The window is closed before the disk is checked, so a file written while closing would be
    // found as well.
    Close();
    EXPECT_FALSE(SettingsExist());
    EXPECT_TRUE(QDir(Program.path()).isEmpty());
}

TEST_F(Settings, TheDefaultAdapterIsSelectedInBothSelectors) {
    fake::SetAdapterNames(AdapterNames(5));
    const struct {
        const char* Name;
        std::string Text; // settings file text
        int Selected;
    } cases[] = {
        {"missing", SettingsText({{"start", "FALSE"}}), 0},
        {"empty", SettingsText({{"def_adapter", ""}}), 0},
        {"saved", SettingsText({{"def_adapter", "2"}}), 2},
        {"-1", SettingsText({{"def_adapter", "-1"}}), -1},
        {"blank before", SettingsText({{"def_adapter", Quoted(" 3")}}), 3},
        {"blank after", SettingsText({{"def_adapter", Quoted("3 ")}}), 3},
        {"letters", SettingsText({{"def_adapter", "abc"}}), 0},
        {"beyond the adapters", SettingsText({{"def_adapter", "5"}}), -1},
    };
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        UseSettingsIn(QString::number(folder++));
        PutSettings(c.Text);
        TForm1& window = Start();
        EXPECT_EQ(window.combobox2->currentIndex(), c.Selected);
        EXPECT_EQ(window.combobox1->currentIndex(), c.Selected);
        EXPECT_FALSE(window.startbox->isChecked());
        EXPECT_FALSE(CaptureRan());
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(Settings, OnlyTheExactTextTRUEStartsACapture) {
    // Near misses in letter case and blanks, then a plain FALSE and an empty value. None of them
    // may be taken for the option.
    for (const char* start : {"true", "True", " TRUE", "TRUE ", "FALSE", ""}) {
        SCOPED_TRACE(start);
        // The hex form turns texts that differ only in case or blanks into distinct, valid folder
        // names: "true" gives 74727565x, and the empty text still gives x.
        UseSettingsIn(QString::fromLatin1(start).toUtf8().toHex() + "x");
        PutSettings(SettingsText({{"def_adapter", "1"}, {"start", Quoted(start)}}));
        TForm1& window = Start();
        EXPECT_FALSE(window.startbox->isChecked());
        EXPECT_TRUE(window.SpeedButton2->isChecked());
        EXPECT_FALSE(window.SpeedButton1->isChecked());
        EXPECT_FALSE(CaptureRan());
        // A start value that is not accepted does not stop the default adapter from being applied.
        EXPECT_EQ(window.combobox1->currentIndex(), 1);
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(Settings, TheStartOptionStartsACaptureOnTheDefaultAdapter) {
    PutSettings(SettingsText({{"def_adapter", "1"}, {"start", "TRUE"}}));
    TForm1& window = Start();
    EXPECT_TRUE(window.startbox->isChecked());
    EXPECT_TRUE(window.SpeedButton1->isChecked());
    EXPECT_FALSE(window.SpeedButton2->isChecked());
    EXPECT_EQ(window.combobox1->currentIndex(), 1);
    EXPECT_TRUE(Sniffing);
    EXPECT_FALSE(window.SpeedButton1->isEnabled());
    EXPECT_EQ(window.StatusPanel(3)->text(), "Active");
    // The selectors alone would not prove which adapter was opened; the driver's log ties index 1
    // to eth1.
    const std::vector<std::string> log = fake::LogWithoutReceives();
    EXPECT_NE(std::find(log.begin(), log.end(), "PacketOpenAdapter(eth1)"), log.end());
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(Settings, AStartOptionWhoseCaptureCannotStartLeavesTheStopButtonDown) {
    const struct {
        const char* Name;
        const char* Adapter;
        bool ReportBlocked;
    } cases[] = {
        {"no report file", "0", true},
        {"no adapter selected", "-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        UseSettingsIn(c.Name);
        PutSettings(SettingsText({{"def_adapter", c.Adapter}, {"start", "TRUE"}}));
        const QTemporaryDir dir;
        if (c.ReportBlocked) {
            QDir(dir.path()).mkpath("report.data/inside");
        }
        Boxes.Clear();
        TForm1& window = Create(dir.path());
        window.show();
        EXPECT_EQ(Boxes.Texts().size(), 1);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.startbox->isChecked());
        EXPECT_FALSE(window.SpeedButton1->isChecked());
        EXPECT_TRUE(window.SpeedButton2->isChecked());
        EXPECT_FALSE(CaptureRan());
        Close();
    }
}

TEST_F(Settings, AValueOfAnotherTypeIsReportedAndLeavesTheSelectorsAsCreated) {
    PutSettings(SettingsText({{"def_adapter", "2"}, {"start", R"(@Variant(\0\0\0\x2\0\0\0\x1))"}}));
    PutBytes(FileIn(PortSkipListName), "80\r\n");
    TForm1& window = Start();
    EXPECT_EQ(Boxes.Texts(), QStringList{"Invalid data type for 'start'"});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.combobox1->currentIndex(), 0);
    EXPECT_EQ(window.combobox2->currentIndex(), -1);
    EXPECT_FALSE(window.startbox->isChecked());
    EXPECT_FALSE(CaptureRan());
    EXPECT_EQ(Lines(window.skiplist), Entries{"80"});
}

TEST_F(Settings, ASkipListFileThatCannotBeOpenedStopsTheShowHandlerThere) {
    PutSettings(SettingsText({{"def_adapter", "2"}, {"start", "TRUE"}}));
    PutBytes(FileIn(PortSkipListName), "80\n443");
    // A directory under the IP list's name cannot be opened as a list. data() is read up to a NUL,
    // so the name constant has to be NUL-terminated.
    QDir(Program.path()).mkdir(QString::fromLatin1(IpSkipListName.data()));
    TForm1& window = Start();
    EXPECT_EQ(Boxes.Texts(), QStringList{QString::fromStdString("Cannot open file " +
                                                                FileIn(IpSkipListName) + ".")});
    EXPECT_TRUE(window.isVisible());
    // The port list is loaded before the IP list fails, and the settings come after both. That is
    // why its entries are present while adapter 2 and the start option have no effect.
    EXPECT_EQ(Lines(window.skiplist), (Entries{"80", "443"}));
    EXPECT_EQ(window.combobox1->currentIndex(), 0);
    EXPECT_EQ(window.combobox2->currentIndex(), -1);
    EXPECT_FALSE(window.startbox->isChecked());
    EXPECT_TRUE(window.SpeedButton2->isChecked());
    EXPECT_FALSE(CaptureRan());
}

TEST_F(Settings, SaveConfigurationWritesBothValuesAndBothListsForTheNextStart) {
    {
        TForm1& window = Start();
        window.PageControl1->setCurrentWidget(window.TabSheet2);
        window.Edit1->setText("8080");
        QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
        window.Edit2->setText("10.0.0.9");
        QTest::mouseClick(window.SpeedButton14, Qt::LeftButton);
        // Save writes both files again, also when the lists are unchanged.
        QFile::remove(QString::fromStdString(FileIn(PortSkipListName)));
        QFile::remove(QString::fromStdString(FileIn(IpSkipListName)));
        // Only combobox2 is changed, so the stored 2 shows that the default comes from this
        // selector. On the next start combobox1 follows it.
        window.combobox2->setCurrentIndex(2);
        window.startbox->setChecked(true);
        QTest::mouseClick(window.SpeedButton3, Qt::LeftButton);
    }
    EXPECT_EQ(Stored("def_adapter"), "2");
    EXPECT_EQ(Stored("start"), "TRUE");
    EXPECT_EQ(GetBytes(FileIn(PortSkipListName)), "8080\r\n");
    EXPECT_EQ(GetBytes(FileIn(IpSkipListName)), "10.0.0.9\r\n");

    // The next start finds everything as saved, and starts a capture.
    TForm1& window = Start();
    EXPECT_EQ(Lines(window.skiplist), Entries{"8080"});
    EXPECT_EQ(Lines(window.ipskiplist), Entries{"10.0.0.9"});
    EXPECT_EQ(window.combobox2->currentIndex(), 2);
    EXPECT_EQ(window.combobox1->currentIndex(), 2);
    EXPECT_TRUE(window.startbox->isChecked());
    EXPECT_TRUE(window.SpeedButton1->isChecked());
    EXPECT_TRUE(CaptureRan());
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(Settings, SaveConfigurationWritesMinusOneWithoutASelectionAndFalseUnticked) {
    // With three adapters the -1 is a cleared selection; with none the selector is empty and
    // cannot have another index.
    for (const int adapters : {3, 0}) {
        SCOPED_TRACE(adapters);
        fake::SetAdapterNames(AdapterNames(adapters));
        UseSettingsIn(QString::number(adapters));
        PutSettings(SettingsText({{"def_adapter", "-1"}, {"start", "FALSE"}}));
        TForm1& window = Start();
        ASSERT_EQ(window.combobox2->currentIndex(), -1);
        // click() works without the Setup page being the current one, unlike a simulated mouse
        // click, which needs the button on screen.
        window.SpeedButton3->click();
        EXPECT_EQ(Stored("def_adapter"), "-1");
        EXPECT_EQ(Stored("start"), "FALSE");
    }
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
}

TEST_F(Settings, SettingsThatCannotBeWrittenSaveNeitherList) {
    // The settings' folder below a plain file stops root as well.
    PutBytes(Config.filePath("plain").toStdString(), "x");
    UseSettingsIn("plain/config");
    TForm1& window = Start();
    window.Edit1->setText("80");
    window.SpeedButton5->click();
    // Adding the entry has already written the port list. With that file removed, finding it again
    // could only mean that Save wrote it.
    QFile::remove(QString::fromStdString(FileIn(PortSkipListName)));
    window.SpeedButton3->click();
    // A single message, about the first value: Save ends at the first failure and reaches neither
    // 'start' nor the lists.
    EXPECT_EQ(Boxes.Texts(), QStringList{"Failed to set data for 'def_adapter'"});
    EXPECT_FALSE(Exists(PortSkipListName));
    EXPECT_FALSE(Exists(IpSkipListName));
}

TEST_F(Settings, ASkipListThatCannotBeSavedEndsSaveConfigurationAfterTheValues) {
    TForm1& window = Start();
    // The blocking directory is made after the start, so that loading the list succeeds and only
    // saving it fails. Being non-empty, it cannot be replaced by the new file.
    QDir(Program.path()).mkpath(QString::fromLatin1(PortSkipListName.data()) + "/inside");
    window.startbox->setChecked(true);
    window.SpeedButton3->click();
    EXPECT_EQ(Boxes.Texts(), QStringList{QString::fromStdString("Cannot create file " +
                                                                FileIn(PortSkipListName) + ".")});
    // Save writes the two values first, then the port list, then the IP list. A failure at the
    // port list therefore leaves the values stored and the IP list unwritten.
    EXPECT_EQ(Stored("def_adapter"), "0");
    EXPECT_EQ(Stored("start"), "TRUE");
    EXPECT_FALSE(Exists(IpSkipListName));
}

// QSettings held the window in open() for ever on a FIFO as the settings file.
TEST_F(Settings, ASettingsFileThatIsAFifoReadsAsNoSettingsAndIsNotWritten) {
    using namespace std::chrono_literals;
    // Nothing has written settings yet, and mkfifo does not create missing folders.
    std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
    ASSERT_EQ(::mkfifo(SettingsFile().c_str(), 0644), 0);
    const TFifoWatchdog watchdog(SettingsFile(), 5s);
    TForm1& window = Start();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
    // The same state as on a first run: a FIFO counts as no settings, without a message at the
    // start. Only the attempt to save below reports an error.
    EXPECT_EQ(window.combobox1->currentIndex(), 0);
    EXPECT_EQ(window.combobox2->currentIndex(), 0);
    EXPECT_FALSE(window.startbox->isChecked());
    EXPECT_FALSE(CaptureRan());

    window.SpeedButton3->click();
    EXPECT_EQ(Boxes.Texts(), QStringList{"Failed to set data for 'def_adapter'"});
    EXPECT_FALSE(Exists(PortSkipListName));
    EXPECT_FALSE(watchdog.Fired());
    struct stat info {};
    // The name must still be the FIFO: a save that put a regular file in its place would pass the
    // checks on the message but fail here.
    ASSERT_EQ(::lstat(SettingsFile().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A line that the settings cannot read was taken for a failed write.
TEST_F(Settings, SaveConfigurationOverALineThatCannotBeReadSavesEverything) {
    // The unclosed section header makes the file malformed, yet the def_adapter line before it is
    // still read, as the check for index 1 confirms.
    PutSettings("[General]\ndef_adapter=1\n[broken\n");
    TForm1& window = Start();
    ASSERT_EQ(window.combobox2->currentIndex(), 1);
    window.startbox->setChecked(true);
    window.SpeedButton3->click();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Stored("def_adapter"), "1");
    EXPECT_EQ(Stored("start"), "TRUE");
    EXPECT_TRUE(Exists(PortSkipListName));
    EXPECT_TRUE(Exists(IpSkipListName));
}

TEST_F(Settings, TheConfigurationMenuItemShowsTheSetupPage) {
    TForm1& window = Start();
    ASSERT_EQ(window.PageControl1->currentWidget(), window.TabSheet1);
    window.Configuration1->trigger();
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet2);
}

} // namespace
