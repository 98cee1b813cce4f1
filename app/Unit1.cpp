// TForm1's construction and destruction: the layout's run-time settings, the
// handler bindings, FormCreate, FormDestroy and the sniffer's description event.
#include "Unit1.h"

#include "Centre.h"
#include "FlatHint.h"
#include "Guard.h"
#include "ImageList.h"
#include "PageControlStyle.h"
#include "ReportList.h"
#include "StatusPanel.h"
#include "ipwatchwinshoe.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>

// Builds the main window and takes it down again. The constructor lets the layout create the
// controls, adds the components without a place on the screen, runs the SetUp steps that fit them
// out, and only then has FormCreate make the sniffer and fill the adapter boxes. From there on
// clicks, menu entries, timer ticks and sniffer events reach handlers that share the variables
// below as the capture's state. On the way out the sniffer goes before the report file, since a
// last frame may still be written to it.
TForm1* Form1 = nullptr;
std::string LocalIP;
int32_t DefaultAdapter = 0;
double StartTime = 0;
std::string SourceIP;
std::string DestIP;
// Counts each packet handed over, IPv4 or not, and is the divisor of the average size.
uint32_t PacketCount = 0;
bool Sniffing = false;
// Grows by the size of IPv4 frames alone; other packets leave it as it is.
int64_t TotalBytes = 0;
int32_t PacketsIn = 0;
int32_t PacketsOut = 0;
// Packets that the skip lists keep out of the packet list; they still count in the totals.
int32_t SkippedPackets = 0;
// Whole bytes, rounded down: 1000 bytes in 3 packets give 333. The tick leaves the old value
// standing until TotalBytes exceeds 100.
int32_t AvgPacketSize = 0;

namespace {

constexpr int ClientWidth = 857;
// Includes the status bar but not the menu bar, so the central widget gets 500 - 19 = 481 pixels.
constexpr int ClientHeight = 500;
constexpr int StatusBarHeight = 19;
constexpr int TimerInterval = 1000; // ms
constexpr int PageWidth = 839;      // each page's content area
constexpr int PageHeight = 327;

struct Column {
    const char* Caption;
    int Width;
    TCellDecoding Decoding = TCellDecoding::Utf8;
};

// AddPacketRow passes its cells by position, without captions, so a change of order here must be
// matched there. The widths add up to 775, which fits the page's 839.
constexpr std::array<Column, 11> PacketColumns{{
    {"S", 20},
    {"IO", 50},
    {"Source", 120},
    {"Destination", 120},
    {"Type", 50},
    {"Local", 75},
    {"Remote", 75},
    {"Ack", 40},
    {"Seq", 75},
    {"Flag", 75},
    {"Data", 75, TCellDecoding::Latin1}, // frame bytes, one byte one character
}};

struct StatusPanelLayout {
    int Width;
    Qt::Alignment Alignment;
    const char* Text;
};

// The position is the panel's number for StatusPanel(): 1 shows the activity, 3 Active or
// Inactive, 5 the date and time. The count must equal that of FStatusPanels, which is filled by
// the same index.
constexpr std::array<StatusPanelLayout, 6> StatusPanels{{
    {50, Qt::AlignLeft, "Status"},
    {75, Qt::AlignLeft, ""},
    {75, Qt::AlignLeft, "Sniffmode"},
    {75, Qt::AlignLeft, ""},
    {200, Qt::AlignLeft, ""},
    {200, Qt::AlignRight, ""},
}};

// The light grey of the panel lists.
constexpr QColor PanelListBackground(240, 240, 240);

void SetColumnWidths(QTreeWidget* List, std::initializer_list<int> Widths) {
    int column = 0;
    for (const int width : Widths) {
        List->setColumnWidth(column++, width);
    }
}

// Handlers address the rows of these lists by number, so sorting must stay off: a moved row would
// receive another row's value.
void MakeReadOnlyList(QTreeView* List) {
    List->header()->setSectionsClickable(false);
    List->header()->setSectionsMovable(false);
    List->setSortingEnabled(false);
}

} // namespace

// Resources linked from a static library are registered by hand, outside
// any namespace.
static void RegisterResources() {
    // Has to run before the first ":/images" path is used; an unregistered image loads as an empty
    // one, without an error.
    Q_INIT_RESOURCE(resources);
}

// The order matters: setupUi creates the controls that the later steps dereference, and the timer
// and image lists must exist before BindHandlers, SetUpLists and SetUpPages use them. The
// components have the window as parent, which deletes them.
TForm1::TForm1(const QString& ProgramDir, QWidget* Parent)
    : QMainWindow(Parent), FProgramDir(ProgramDir) {
    RegisterResources();
    setupUi(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    indy_ip = new TWinshoeIPWatch(this);
    indy_ip->setObjectName(QStringLiteral("indy_ip"));
    FlatHint1 = new TFlatHint(this);
    FlatHint1->setObjectName(QStringLiteral("FlatHint1"));
    // SetUpPages picks these by position, 0 to 3.
    ImageList1 = new TImageList(
        {":/images/tab0.png", ":/images/tab1.png", ":/images/tab2.png", ":/images/tab3.png"}, this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // Position 0 is the outgoing image and 1 the incoming one; a row's ImageIndex counts in this
    // order.
    ImageList2 = new TImageList({":/images/row_out.png", ":/images/row_in.png"}, this);
    ImageList2->setObjectName(QStringLiteral("ImageList2"));
    // The save dialog of the four exports; it lives as long as the window.
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    SetUpWindow();
    SetUpStatusBar();
    SetUpLists();
    SetUpPages();
    SetUpMenus();
    BindHandlers();
    SetUpCaptureFlow();
    // A tick that came before a capture would touch only the clock panel and LocalIP, because
    // Sniffing is still false.
    Timer1->start(TimerInterval);

    Guarded([this] { FormCreate(this); });
}

// Runs in the destructor's body, while controls and members are still alive. Left to itself,
// FSniffer would be destroyed after FRow and FMessagePoint, which are declared later, and a last
// frame would find them gone.
TForm1::~TForm1() {
    Guarded([this] { FormDestroy(this); });
}

void TForm1::SetUpWindow() {
    // The application name is read once, here, so it must be set before the window is constructed.
    setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" [Build 11a]"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/app16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/app32.png"), QSize(32, 32));
    setWindowIcon(icon);
    // A fixed border: minimise and close, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    centralWidget()->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
    StatusBar1->setFixedHeight(StatusBarHeight);
    // The menu bar has not been laid out yet, hence its size hint: with a hint of 22 the window
    // becomes 522 high.
    setFixedSize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight);
}

void TForm1::SetUpStatusBar() {
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new TStatusPanel(QString::fromLatin1(StatusPanels[i].Text), StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // A fixed size: a new text then repaints the panel alone, without
        // laying out the status bar again.
        panel->setFixedSize(StatusPanels[i].Width, StatusBarHeight);
        panel->setAlignment(StatusPanels[i].Alignment | Qt::AlignVCenter);
        StatusBar1->addWidget(panel);
        // A plain pointer for StatusPanel(); the status bar owns the panel.
        FStatusPanels[i] = panel;
    }
}

void TForm1::SetUpLists() {
    for (QTreeWidget* list : {ListView3, ListView2}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, PanelListBackground);
        list->setPalette(palette);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // fixed rows and columns
        MakeReadOnlyList(list);
    }
    SetColumnWidths(ListView3, {200, 200});
    // Two pairs of caption and value: the tick writes its values into columns 1 and 3.
    SetColumnWidths(ListView2, {125, 75, 125, 75});
    AddReportColumns(*ListView4);
    SetUpPacketList();
}

void TForm1::SetUpPacketList() {
    for (const Column& column : PacketColumns) {
        listview1->AddColumn(column.Caption, column.Width, TColumnAlign::Left, column.Decoding);
    }
    QList<QPixmap> images;
    for (const QIcon& image : ImageList2->Images()) {
        images.append(image.pixmap(16, 16));
    }
    listview1->SetSmallImages(std::move(images));
    listview1->OnCustomDrawItem = [this](TAdvListView* Sender, int Item, QStyle::State State,
                                         bool& DefaultDraw) {
        listview1CustomDrawItem(Sender, Item, State, DefaultDraw);
    };
    listview1->OnDblClick = [this](TAdvListView* Sender) {
        Guarded([&] { listview1DblClick(Sender); });
    };
}

void TForm1::SetUpPages() {
    const std::array<std::pair<QWidget*, int>, 4> tabImages{
        {{TabSheet1, 0}, {TabSheet4, 3}, {TabSheet2, 1}, {TabSheet3, 2}}};
    for (const auto& [page, image] : tabImages) {
        PageControl1->setTabIcon(PageControl1->indexOf(page), ImageList1->Image(image));
    }
    PageControl1->setCurrentWidget(TabSheet1);
    auto* pageStyle = new TPageControlStyle(QSize(PageWidth, PageHeight));
    pageStyle->setParent(PageControl1);
    PageControl1->setStyle(pageStyle);
    // The memo's lines are centred.
    QTextOption centred = Memo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo1->document()->setDefaultTextOption(centred);
}

void TForm1::SetUpMenus() {
    // The layout names its separators N1, N2, ...
    for (QAction* action : findChildren<QAction*>()) {
        const QString name = action->objectName();
        if (name.size() > 1 && name.front() == QLatin1Char('N') && name.mid(1).toInt() > 0) {
            action->setSeparator(true);
        }
    }
    // Every menu ends with a separator, which a menu would otherwise fold away.
    for (QMenu* menu : {File1, Sniffer1, Export1, Setup1, About1}) {
        menu->setSeparatorsCollapsible(false);
    }
}

// To be called once: a second call would connect everything again and run each handler twice per
// click. The export and print entries of the menu click their buttons, so they depend on the
// button connections too.
void TForm1::BindHandlers() {
    ConnectGuarded(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    ConnectGuarded(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    ConnectGuarded(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    ConnectGuarded(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    ConnectGuarded(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    ConnectGuarded(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);
    ConnectGuarded(SpeedButton7, &QToolButton::clicked, this, &TForm1::SpeedButton7Click);
    ConnectGuarded(SpeedButton8, &QToolButton::clicked, this, &TForm1::SpeedButton8Click);
    ConnectGuarded(SpeedButton9, &QToolButton::clicked, this, &TForm1::SpeedButton9Click);
    ConnectGuarded(SpeedButton10, &QToolButton::clicked, this, &TForm1::SpeedButton10Click);
    ConnectGuarded(SpeedButton11, &QToolButton::clicked, this, &TForm1::SpeedButton11Click);
    ConnectGuarded(SpeedButton12, &QToolButton::clicked, this, &TForm1::SpeedButton12Click);
    ConnectGuarded(SpeedButton13, &QToolButton::clicked, this, &TForm1::SpeedButton13Click);
    ConnectGuarded(SpeedButton14, &QToolButton::clicked, this, &TForm1::SpeedButton14Click);
    ConnectGuarded(SpeedButton15, &QToolButton::clicked, this, &TForm1::SpeedButton15Click);

    ConnectGuarded(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    ConnectGuarded(Printcurrentdata1, &QAction::triggered, this, &TForm1::Printcurrentdata1Click);
    ConnectGuarded(StartSniffing1, &QAction::triggered, this, &TForm1::StartSniffing1Click);
    ConnectGuarded(StopSniffing1, &QAction::triggered, this, &TForm1::StopSniffing1Click);
    ConnectGuarded(ExporttoHTML1, &QAction::triggered, this, &TForm1::ExporttoHTML1Click);
    ConnectGuarded(ExporttoWorddocument1, &QAction::triggered, this,
                   &TForm1::ExporttoWorddocument1Click);
    ConnectGuarded(ExporttoCSV1, &QAction::triggered, this, &TForm1::ExporttoCSV1Click);
    ConnectGuarded(ExporttoXLS1, &QAction::triggered, this, &TForm1::ExporttoXLS1Click);
    ConnectGuarded(Configuration1, &QAction::triggered, this, &TForm1::Configuration1Click);
    ConnectGuarded(Visitwebsite1, &QAction::triggered, this, &TForm1::Visitwebsite1Click);
    // The About menu's own click: whenever its list is about to open.
    ConnectGuarded(About1, &QMenu::aboutToShow, this, &TForm1::About1Click);

    ConnectGuarded(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

void TForm1::showEvent(QShowEvent* Event) {
    QMainWindow::showEvent(Event);
    if (Event->spontaneous()) {
        return; // a restore from the task bar is no showing of the form
    }
    if (!FShownOnce) {
        FShownOnce = true;
        CentreOnScreen(*this);
    }
    Guarded([this] { FormShow(this); });
}

void TForm1::FormCreate(QObject*) {
    Sniffing = false;
    PacketCount = 0;
    FSniffer = std::make_unique<TTovakSniffer>();
    FSniffer->SetOnPacket(Bind(this, &TForm1::SnifferPacket));
    // The address event is left unbound: the per-packet handler shows the
    // hardware address.
    FSniffer->SetOnAdapterDesc(Bind(this, &TForm1::SnifferAdapterDesc));
    FSniffer->SetOnStopped([this] { Guarded([this] { SnifferStopped(); }); });
    QStringList names;
    for (const std::string& name : FSniffer->AdapterNames()) {
        names.append(QString::fromStdString(name));
    }
    combobox1->clear();
    combobox1->addItems(names);
    combobox2->clear();
    combobox2->addItems(names);
    combobox1->setCurrentIndex(names.isEmpty() ? -1 : 0);
    combobox2->setCurrentIndex(-1);
    TotalBytes = 0;
}

void TForm1::FormDestroy(QObject*) {
    // Stops a running capture first: no record can arrive after this.
    FSniffer.reset();
    // Then the report file, if the window was closed during a capture.
    if (ReportFile.IsOpen()) {
        ReportFile.Close();
    }
}

// Row 1 of the adapter list; row 0 holds the hardware address and row 2 the local IP.
void TForm1::SnifferAdapterDesc(bool, const std::string& Description) {
    ListView3->topLevelItem(1)->setText(1, QString::fromStdString(Description));
}
