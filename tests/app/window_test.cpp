// The main window as it comes up and goes down, its layout and its small
// commands, over the scripted driver library.
#include "FlatHint.h"
#include "Frames.h"
#include "ImageList.h"
#include "RunUntil.h"
#include "ScriptedWindow.h"
#include "TestAccess.h"
#include "Unit1.h"
#include "ipwatchwinshoe.h"
#include "packet32_fake.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace fake = packet32_fake;

namespace {

// Fixture for the tests of the finished window. Each test calls Create() first and works on the
// form it returns; tests that go through several set-ups call form.reset() before the next
// Create().
class Window : public ScriptedWindow {
protected:
    // Searches all descendants of the current form by object name. The result is null when no
    // object has that name or when the one that has it is not a T, so callers check it before use.
    // It needs a live form, and the pointer dies with form.reset().
    template <typename T = QWidget>
    T* Child(const char* Name) const {
        return form->findChild<T*>(QString::fromLatin1(Name));
    }
};

// A control of the layout as the user sees it. Width -1: not fixed by the
// layout; Caption or Hint nullptr: not looked at.
struct Control {
    const char* Name;
    // Class name handed to QObject::inherits(), which also accepts derived classes: "QFrame" would
    // match a QLabel too, since QLabel derives from it.
    const char* Kind;
    // Relative to the parent widget, as geometry() reports it. A negative value in any of the four
    // leaves that one unchecked, while 0 is a real expectation, as for Bevel1 at 0, 0.
    int Left, Top, Width, Height;
    // An empty string demands an empty caption; only nullptr turns the check off. Hint follows the
    // same rule.
    const char* Caption;
    const char* Hint;
};

const char* const AdapterHint = "Select an adapter and click on start sniffing to start process";

// Rows are looked up by name, so their order does not matter. A row whose caption is nullptr
// either has no text of its own to compare or, like Label8 and Memo1, is checked in part at the
// end of the test.
const Control Controls[] = {
    {"Bevel1", "QFrame", 0, 0, 857, -1, nullptr, ""},
    {"Panel6", "QFrame", 8, 7, 409, 73, nullptr, ""},
    {"ListView3", "QTreeWidget", -1, -1, -1, -1, nullptr, ""},
    {"combobox1", "QComboBox", 8, 82, 409, 22, nullptr, AdapterHint},
    {"SpeedButton1", "QToolButton", 422, 7, 22, 22, "", "Start packetsniffing"},
    {"SpeedButton2", "QToolButton", 422, 34, 22, 22, "", "Stop Packetsniffing"},
    {"Panel4", "QFrame", 451, 6, 406, 106, nullptr, ""},
    {"ListView2", "QTreeWidget", -1, -1, -1, -1, nullptr, ""},
    {"Bevel6", "QFrame", 0, 117, 857, -1, nullptr, ""},
    {"PageControl1", "QTabWidget", 6, 125, 847, 356, nullptr, ""},
    {"Panel1", "QFrame", -1, -1, -1, -1, nullptr, ""},
    {"listview1", "TAdvListView", -1, -1, -1, -1, nullptr, "Double click to add IP to skiplist"},
    {"toolpanel", "QFrame", -1, -1, 34, -1, nullptr, ""},
    {"SpeedButton7", "QToolButton", 6, 8, 23, 22, "", "Save results as htm file"},
    {"SpeedButton8", "QToolButton", 6, 32, 23, 22, "", "Save results as CSV file"},
    {"SpeedButton9", "QToolButton", 6, 56, 23, 22, "", "Save results as word document"},
    {"SpeedButton10", "QToolButton", 6, 80, 23, 22, "", "Save results as XLS file"},
    {"Bevel5", "QFrame", -1, 107, -1, -1, nullptr, ""},
    {"SpeedButton12", "QToolButton", 6, 113, 23, 22, "", "Print preview"},
    {"SpeedButton11", "QToolButton", 6, 138, 23, 22, "", "Print results"},
    {"Panel7", "QFrame", -1, -1, -1, -1, nullptr, ""},
    {"GroupBox1", "QGroupBox", 8, 8, 593, 313, "Report", ""},
    {"ListView4", "TAdvListView", -1, -1, -1, -1, nullptr, ""},
    {"SpeedButton15", "QToolButton", 608, 15, 23, 22, "", "Process report"},
    {"Panel2", "QFrame", -1, -1, -1, -1, nullptr, ""},
    {"Label5", "QLabel", 8, 16, -1, -1, "Default Adapter", ""},
    {"combobox2", "QComboBox", 152, 8, 561, 22, nullptr, AdapterHint},
    {"startbox", "QCheckBox", 5, 32, 161, 17, "Begin sniffing on startup", ""},
    {"Bevel2", "QFrame", 1, 60, 816, -1, nullptr, ""},
    {"Label6", "QLabel", 8, 72, -1, -1, "Port Skiplist", ""},
    {"skiplist", "QListWidget", 152, 72, 97, 89, nullptr, ""},
    {"SpeedButton4", "QToolButton", 256, 138, 23, 22, "D", "Delete selected port from list"},
    {"Label7", "QLabel", 8, 174, -1, -1, "Add port to skiplist", ""},
    {"Edit1", "QLineEdit", 152, 168, 97, 22, "", ""},
    {"SpeedButton5", "QToolButton", 256, 168, 23, 22, "A", "Add port to skiplist"},
    {"Bevel4", "QFrame", 288, 62, -1, 175, nullptr, ""},
    {"Label1", "QLabel", 296, 72, -1, -1, "IP Skiplist", ""},
    {"ipskiplist", "QListWidget", 408, 72, 161, 89, nullptr, ""},
    {"SpeedButton13", "QToolButton", 576, 138, 23, 22, "D", ""},
    {"Label2", "QLabel", 296, 174, -1, -1, "Add IP to skiplist", ""},
    {"Edit2", "QLineEdit", 408, 168, 161, 22, "", ""},
    {"SpeedButton14", "QToolButton", 576, 168, 23, 22, "A", ""},
    {"Bevel3", "QFrame", 1, 236, 816, -1, nullptr, ""},
    {"SpeedButton3", "QToolButton", 400, 264, 145, 22, "Save configuration", "Save configuration"},
    {"Panel3", "QFrame", -1, -1, -1, -1, nullptr, ""},
    {"Panel5", "QFrame", 8, 10, 158, 154, nullptr, ""},
    {"Image1", "QLabel", 7, 6, 143, 141, nullptr, nullptr},
    {"SpeedButton6", "QToolButton", 8, 173, 158, 22, "Visit Website", ""},
    {"Label8", "QLabel", 256, 16, -1, -1, nullptr, ""},
    {"Memo1", "QPlainTextEdit", 176, 48, 473, 161, nullptr, ""},
};

QString Caption(const QWidget* Widget) {
    if (const auto* group = qobject_cast<const QGroupBox*>(Widget)) {
        return group->title();
    }
    return Widget->property("text").toString();
}

TEST_F(Window, EveryControlHasItsKindPlaceCaptionAndHint) {
    Create();
    for (const Control& c : Controls) {
        SCOPED_TRACE(c.Name);
        const QWidget* widget = Child(c.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.Kind)) << widget->metaObject()->className();
        const QRect place = widget->geometry();
        const std::pair<int, int> sides[] = {{c.Left, place.left()},
                                             {c.Top, place.top()},
                                             {c.Width, place.width()},
                                             {c.Height, place.height()}};
        for (const auto& [given, shown] : sides) {
            if (given >= 0) {
                EXPECT_EQ(shown, given)
                    << "left, top, width, height: " << place.left() << ", " << place.top() << ", "
                    << place.width() << ", " << place.height();
            }
        }
        if (c.Caption != nullptr) {
            EXPECT_EQ(Caption(widget), QString::fromLatin1(c.Caption));
        }
        if (c.Hint != nullptr) {
            EXPECT_EQ(widget->toolTip(), QString::fromLatin1(c.Hint));
        }
    }
    EXPECT_FALSE(Child("Image1")->toolTip().isEmpty());
    EXPECT_TRUE(Child<QLabel>("Label8")->text().contains("mirlond"));
    const QPixmap picture = Child<QLabel>("Image1")->pixmap();
    EXPECT_EQ(picture.size(), QSize(143, 141));
    EXPECT_EQ(picture.depth(), 32); // 24-bit colour, held as 32
    EXPECT_TRUE(Child<QPlainTextEdit>("Memo1")->isReadOnly());
    EXPECT_TRUE(Child<QPlainTextEdit>("Memo1")->toPlainText().contains("Visit Website"));
}

TEST_F(Window, IsFixedInSizeWithoutMaximiseButton) {
    TForm1& window = Create();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QString::fromLatin1(ApplicationTitle) + " [Build 11a]");
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the missing
    // maximise button is checked separately below.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.centralWidget()->width(), 857);
    // The sum leaves out the menu bar. With the status bar's 19 pixels, 481 remain for the central
    // widget, the same figure as PageControl1's top plus height in the table: 125 + 356.
    EXPECT_EQ(window.centralWidget()->height() + window.StatusBar1->height(), 500);
    EXPECT_EQ(window.StatusBar1->height(), 19);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowIcon().isNull());
}

// One expected menu. Name and the first string of each item are object names; the captions keep
// their "&", which marks the mnemonic letter and is part of what title() and text() return.
struct MenuLayout {
    const char* Name;
    const char* Caption;
    std::vector<std::pair<const char*, const char*>> Items; // caption nullptr: separator
};

TEST_F(Window, MenusListTheirItemsAndSeparatorsInOrder) {
    TForm1& window = Create();
    const std::vector<MenuLayout> menus{
        {"File1",
         "&File",
         {{"Exit1", "&Exit"},
          {"N1", nullptr},
          {"Printcurrentdata1", "&Print current data"},
          {"N3", nullptr}}},
        {"Sniffer1",
         "&Sniffer",
         {{"StartSniffing1", "&Start Sniffing"},
          {"StopSniffing1", "S&top Sniffing"},
          {"N4", nullptr}}},
        {"Export1",
         "&Export",
         {{"ExporttoHTML1", "Export to HTML"},
          {"ExporttoWorddocument1", "Export to Word-document"},
          {"ExporttoCSV1", "Export to CSV"},
          {"ExporttoXLS1", "Export to XLS"},
          {"N2", nullptr}}},
        {"Setup1", "Se&tup", {{"Configuration1", "Configuration"}, {"N5", nullptr}}},
        {"About1",
         "&About",
         {{"AboutBrimoSniffer1", "About BrimoSniffer"},
          {"N7", nullptr},
          {"Visitwebsite1", "Visit website"},
          {"N8", nullptr}}},
    };
    const QList<QAction*> bar = window.MainMenu1->actions();
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
    for (size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].Name);
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), menus[m].Name);
        EXPECT_EQ(menu->title(), menus[m].Caption);
        EXPECT_TRUE(menu->isEnabled());
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].Items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto& [name, caption] = menus[m].Items[static_cast<size_t>(i)];
            const QAction* item = items[i];
            EXPECT_EQ(item->objectName(), name);
            EXPECT_EQ(item->isSeparator(), caption == nullptr) << name;
            if (caption != nullptr) {
                EXPECT_EQ(item->text(), QString::fromLatin1(caption)) << name;
            }
            EXPECT_TRUE(item->shortcut().isEmpty()) << name;
            // A separator is a line the user sees, the menu's last one too.
            if (item->isSeparator()) {
                const int height = menu->actionGeometry(items[i]).height();
                EXPECT_GT(height, 0) << name;
                EXPECT_EQ(height, window.File1->actionGeometry(window.N1).height()) << name;
            }
        }
        EXPECT_TRUE(items.last()->isSeparator());
    }
}

TEST_F(Window, PagesListsAndStatusBarStartAsLaidOut) {
    TForm1& window = Create();
    const std::pair<QWidget*, std::pair<const char*, int>> pages[] = {
        {window.TabSheet1, {"Sniff window", 0}},
        {window.TabSheet4, {"Reports", 3}},
        {window.TabSheet2, {"Setup", 1}},
        {window.TabSheet3, {"About Sniffer", 2}},
    };
    QTabWidget* tabs = window.PageControl1;
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);
    ASSERT_EQ(tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto& [page, tab] = pages[i];
        EXPECT_EQ(tabs->widget(i), page);
        EXPECT_EQ(tabs->tabText(i), tab.first);
        EXPECT_EQ(tabs->tabIcon(i).cacheKey(), window.ImageList1->Image(tab.second).cacheKey());
        EXPECT_TRUE(tabs->isTabVisible(i));
    }
    EXPECT_EQ(tabs->currentWidget(), window.TabSheet1);
    // Each page's content area, as the shown window lays it out.
    window.show();
    for (QWidget* page : {window.TabSheet1, window.TabSheet4, window.TabSheet2, window.TabSheet3}) {
        tabs->setCurrentWidget(page);
        EXPECT_EQ(page->width(), 839) << page->objectName().toStdString();
        EXPECT_EQ(page->height(), 327) << page->objectName().toStdString();
    }
    tabs->setCurrentWidget(window.TabSheet1);

    // The packet list's columns.
    const std::vector<std::pair<std::string, int>> columns{
        {"S", 20},    {"IO", 50},    {"Source", 120}, {"Destination", 120},
        {"Type", 50}, {"Local", 75}, {"Remote", 75},  {"Ack", 40},
        {"Seq", 75},  {"Flag", 75},  {"Data", 75}};
    ASSERT_EQ(window.listview1->Columns().size(), columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(window.listview1->Columns()[i].Caption, columns[i].first);
        EXPECT_EQ(window.listview1->Columns()[i].Width, columns[i].second);
    }
    EXPECT_EQ(window.listview1->Count(), 0);
    EXPECT_EQ(window.ImageList2->Count(), 2);

    // Panel lists: labels, empty values.
    const std::vector<std::vector<QString>> adapterPanel{
        {"MacAddress", ""}, {"Adapter", ""}, {"Local IPaddress", ""}};
    const std::vector<std::vector<QString>> statistics{
        {"Sniffer time", "", "Elapsed time", ""},
        {"Bytes received", "", "Packets in session", ""},
        {"Packets in", "", "Packets Out", ""},
        {"Avg. Packet size", "", "Skipped packets", ""}};
    for (const auto& [list, rows] :
         {std::pair{window.ListView3, adapterPanel}, std::pair{window.ListView2, statistics}}) {
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                EXPECT_EQ(list->topLevelItem(static_cast<int>(r))->text(static_cast<int>(c)),
                          rows[r][c]);
            }
        }
    }
    EXPECT_EQ(window.ListView2->headerItem()->text(1), "Status");
    // The report list: empty, its columns, its own font.
    const std::pair<const char*, int> reportColumns[] = {
        {"#", 100}, {"IP", 125}, {"Hits", 150}, {"Total data (bytes)", 150}};
    ASSERT_EQ(window.ListView4->Columns().size(), std::size(reportColumns));
    for (int i = 0; i < 4; ++i) {
        const QAbstractItemModel& model = *window.ListView4->model();
        EXPECT_EQ(model.headerData(i, Qt::Horizontal).toString(), reportColumns[i].first);
        EXPECT_EQ(window.ListView4->columnWidth(i), reportColumns[i].second);
        const auto align = model.headerData(i, Qt::Horizontal, Qt::TextAlignmentRole);
        EXPECT_TRUE(align.value<Qt::Alignment>() & (i == 3 ? Qt::AlignRight : Qt::AlignLeft));
    }
    EXPECT_EQ(window.ListView4->Count(), 0);
    EXPECT_EQ(window.ListView4->font().family(), "Tahoma");
    EXPECT_EQ(window.ListView4->font().pointSize(), 8);
    EXPECT_FALSE(window.ListView4->font().bold());

    const char* status[] = {"Status", "", "Sniffmode", "", "", ""};
    const int widths[] = {50, 75, 75, 75, 200, 200};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window.StatusPanel(i)->text(), status[i]) << i;
        EXPECT_EQ(window.StatusPanel(i)->width(), widths[i]) << i;
    }
    EXPECT_TRUE(window.StatusPanel(5)->alignment() & Qt::AlignRight);

    // Controls in their initial state.
    EXPECT_TRUE(window.SpeedButton2->isChecked());
    EXPECT_FALSE(window.SpeedButton1->isChecked());
    EXPECT_TRUE(window.SpeedButton1->isEnabled() && window.SpeedButton2->isEnabled());
    EXPECT_TRUE(window.toolpanel->isVisibleTo(&window));
    EXPECT_TRUE(window.combobox1->isEnabled());
    EXPECT_EQ(window.skiplist->count() + window.ipskiplist->count(), 0);
    EXPECT_TRUE(window.Edit1->text().isEmpty() && window.Edit2->text().isEmpty());
    EXPECT_FALSE(window.startbox->isChecked());

    // Components.
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_EQ(window.indy_ip->WatchInterval(), 1000);
    EXPECT_EQ(window.indy_ip->CurrentIP(), "");
    EXPECT_NE(window.FlatHint1, nullptr);

    // Module variables.
    EXPECT_FALSE(Sniffing);
    EXPECT_EQ(PacketCount, 0u);
    EXPECT_EQ(TotalBytes, 0);
    EXPECT_EQ(DefaultAdapter, 0);
    EXPECT_EQ(StartTime, 0.0);
}

TEST_F(Window, GroupedSpeedButtonsReleaseEachOtherAndRepeatAClick) {
    TForm1& window = Create();
    // Counts clicked signals from here on, so it has to exist before the first click.
    QSignalSpy stops(window.SpeedButton2, &QToolButton::clicked);
    // The Stop button is pressed and enabled at first: a click keeps it down
    // and runs Stop all the same.
    QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(window.SpeedButton2->isChecked());
    EXPECT_EQ(stops.size(), 1);
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(window.SpeedButton1->isChecked());
    EXPECT_FALSE(window.SpeedButton2->isChecked());
    QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(window.SpeedButton2->isChecked());
    EXPECT_FALSE(window.SpeedButton1->isChecked());
    // The first and the third click. The click on Start released Stop through the group, and a
    // release of that kind changes the checked state without emitting clicked.
    EXPECT_EQ(stops.size(), 2);
}

TEST_F(Window, FormCreateListsTheFirstFiveAdaptersInBothSelectors) {
    for (const int adapters : {0, 3, 7}) {
        SCOPED_TRACE(adapters);
        fake::Reset();
        fake::SetAdapterNames(AdapterNames(adapters));
        TForm1& window = Create();
        const int listed = std::min(adapters, 5);
        for (QComboBox* selector : {window.combobox1, window.combobox2}) {
            ASSERT_EQ(selector->count(), listed);
            for (int i = 0; i < listed; ++i) {
                EXPECT_EQ(selector->itemText(i).toStdString(), "eth" + std::to_string(i));
            }
        }
        EXPECT_EQ(window.combobox1->currentIndex(), adapters == 0 ? -1 : 0);
        EXPECT_EQ(window.combobox2->currentIndex(), -1);
        form.reset();
    }
}

// Drives the engine directly instead of through the Start button, so that only the description
// event is involved. Row 1 of ListView3 is "Adapter" and column 1 its value.
TEST_F(Window, DescriptionEventWritesTheAdapterRow) {
    fake::SetAdapters({{"eth0", "Scripted Ethernet adapter", {}}});
    TForm1& window = Create();
    TTovakSniffer& sniffer = TestAccess::Sniffer(window);
    ASSERT_TRUE(sniffer.Start(0));
    EXPECT_EQ(window.ListView3->topLevelItem(1)->text(1), "Scripted Ethernet adapter");
    sniffer.Stop();
    // Stopping does not clear the description; it stays until another start overwrites it.
    EXPECT_EQ(window.ListView3->topLevelItem(1)->text(1), "Scripted Ethernet adapter");

    // When the description cannot be read, the next start must still write the row, with an empty
    // text. Otherwise the name left from the first start would stay on show.
    fake::Fail(fake::Call::AdapterDesc);
    // The result is left unchecked: this step is about the row, whether or not the start itself
    // succeeds.
    sniffer.Start(0);
    EXPECT_EQ(window.ListView3->topLevelItem(1)->text(1), "");
    sniffer.Stop();
}

TEST_F(Window, ClosingDuringACaptureEndsTheThreadAndClosesTheAdapter) {
    using namespace frames;
    TForm1& window = Create();
    window.show();
    const Bytes frame = Ethernet(PeerMac, LocalMac, 0x0800, IP({17}, UDP(5000, 6000, {'h', 'i'})));
    for (int i = 0; i < 20; ++i) {
        fake::QueueFrame(frame);
    }
    QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Sniffing);
    // The hand-overs run in the window's message loop.
    ASSERT_TRUE(RunUntil([] { return fake::Count(fake::Call::ReceivePacket) > 20; }, 5000));
    window.close();
    EXPECT_FALSE(window.isVisible());
    form.reset();

    EXPECT_EQ(fake::OpenAdapters(), 0);
    EXPECT_EQ(fake::LivePackets(), 0);
    const std::vector<std::string> log = fake::Log();
    const auto closed = std::find(log.begin(), log.end(), "PacketCloseAdapter");
    ASSERT_NE(closed, log.end());
    const auto freed = std::find_if(closed, log.end(), [](const std::string& Call) {
        return Call.starts_with("PacketFreePacket");
    });
    ASSERT_NE(freed, log.end());
    // Nothing receives once the packet record is gone: the thread had ended.
    EXPECT_TRUE(std::none_of(freed, log.end(), [](const std::string& call) {
        return call.starts_with("PacketReceivePacket");
    }));
}

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> Urls;
public slots: // NOLINT(readability-redundant-access-specifiers): moc reads it
    void Open(const QUrl& Url) { Urls.push_back(Url); }
};

TEST_F(Window, AboutMenuShowsTheAboutPageAndWebsiteCommandsOpenOneAddress) {
    TForm1& window = Create();
    window.show();
    ASSERT_EQ(window.PageControl1->currentWidget(), window.TabSheet1);
    // popup() returns at once, unlike exec(), so the menu can be hidden again straight away. No
    // item is triggered before the check, so opening the menu is itself what switches the page.
    window.About1->popup(window.mapToGlobal(QPoint(20, 20)));
    window.About1->hide();
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet3);
    window.AboutBrimoSniffer1->trigger();
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet3);

    UrlCatcher catcher;
    const QUrl website(QStringLiteral(SNIFFER_WEBSITE_URL));
    // Handlers are registered per URL scheme: every openUrl() with this scheme now goes to the
    // catcher and no browser starts.
    QDesktopServices::setUrlHandler(website.scheme(), &catcher, "Open");
    QTest::mouseClick(window.SpeedButton6, Qt::LeftButton);
    window.Visitwebsite1->trigger();
    // The registration belongs to the process, not to the window. It is taken back before the
    // assertion below, which could leave the test early.
    QDesktopServices::unsetUrlHandler(website.scheme());
    ASSERT_EQ(catcher.Urls.size(), 2u);
    EXPECT_EQ(catcher.Urls[0], website);
    EXPECT_EQ(catcher.Urls[1], website);
    EXPECT_TRUE(window.isVisible()); // nothing of its own is shown
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Window, ExitClosesTheWindow) {
    TForm1& window = Create();
    window.show();
    // Waits until the window is really on screen, so that its being hidden after Exit is a change
    // made by the command.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Exit1->trigger();
    EXPECT_FALSE(window.isVisible());
}

} // namespace

#include "window_test.moc"
