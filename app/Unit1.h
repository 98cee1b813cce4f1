// The main window TForm1 and the unit's module-level state.
#pragma once

#include "MessagePoint.h"
#include "PacketRow.h"
#include "SaveDialog.h"
#include "StatusPanel.h"
#include "TextFile.h"
#include "Tovakclass.h"
#include "Unit1SkipLines.h"
#include "ui_Unit1.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QTimer;
class TFlatHint;
class TImageList;
class TWinshoeIPWatch;

// The application title that the main block sets; the window's caption and
// the error box's title.
inline constexpr char ApplicationTitle[] = "BrimoSniffer packet sniffer";

// The controls of Unit1.ui are members, under their designer names.
class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT

public:
    // ProgramDir: the folder of the program's own files (report, skip lists).
    explicit TForm1(const QString& ProgramDir, QWidget* Parent = nullptr);
    ~TForm1() override;

    const QString& ProgramDir() const { return FProgramDir; }
    // Panels 0 to 5 of StatusBar1.
    TStatusPanel* StatusPanel(int Index) const { return FStatusPanels.at(Index); }

    // Components without a place on the screen.
    QTimer* Timer1;
    TWinshoeIPWatch* indy_ip;
    TFlatHint* FlatHint1;
    TImageList* ImageList1;
    TImageList* ImageList2;
    TSaveDialog* SaveDialog1;

    // Form events.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);

    // Sniffer events.
    void SnifferPacket(int32_t Index, const uint8_t* Frame, int32_t Size,
                       const TTovakPacketBase& Packet);
    void SnifferAdapterDesc(bool Success, const std::string& Description);
    // A Stop asked for during a hand-over has ended in the engine.
    void SnifferStopped();

    // Capture start and stop.
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void StartSniffing1Click(QObject* Sender);
    void StopSniffing1Click(QObject* Sender);

    // Statistics tick.
    void Timer1Timer(QObject* Sender);

    // Packet list.
    void listview1CustomDrawItem(TAdvListView* Sender, int Item, QStyle::State State,
                                 bool& DefaultDraw);
    void listview1DblClick(QObject* Sender);

    // Report.
    void SpeedButton15Click(QObject* Sender);

    // Setup page: skip lists and settings.
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton13Click(QObject* Sender);
    void SpeedButton14Click(QObject* Sender);
    void Configuration1Click(QObject* Sender);

    // Export, print and preview.
    void SpeedButton7Click(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);
    void SpeedButton9Click(QObject* Sender);
    void SpeedButton10Click(QObject* Sender);
    void SpeedButton11Click(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void Printcurrentdata1Click(QObject* Sender);
    void ExporttoHTML1Click(QObject* Sender);
    void ExporttoWorddocument1Click(QObject* Sender);
    void ExporttoCSV1Click(QObject* Sender);
    void ExporttoXLS1Click(QObject* Sender);

    // About page, website and menu commands.
    void SpeedButton6Click(QObject* Sender);
    void Visitwebsite1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void About1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SetUpWindow();
    void SetUpStatusBar();
    void SetUpLists();
    void SetUpPacketList();
    void SetUpPages();
    void SetUpMenus();
    void BindHandlers();
    void OpenWebsite();

    friend struct TestAccess; // the window tests reach the sniffer, hand-overs and clock

    QString FProgramDir;
    std::array<TStatusPanel*, 6> FStatusPanels{};
    bool FShownOnce = false;
    std::unique_ptr<TTovakSniffer> FSniffer;

    // Capture flow: start and stop, the per-packet handler, the panels
    // (Unit1Capture.cpp, Unit1Packet.cpp, Unit1Panels.cpp).

    void SetUpCaptureFlow();
    std::string ReportFileName() const;
    void FailedStart(int32_t Index);
    void ShowIdleLook();
    void FinishStopSteps();
    void AskForReport();
    void EndCaptureWithError(const std::string& Reason);
    void ShowActivity(const QString& Text);
    void ShowHardwareAddress(const uint8_t* Mac);
    void AddPacketRow(const TPacketRow& Row);
    void FlushReportFile();

    // The lines of the skip lists as they stand, kept apart from the widgets.
    TSkipLines FPortSkipLines;
    TSkipLines FIPSkipLines;
    // The current packet's texts; reused, so that a packet allocates nothing.
    TPacketRow FRow;
    // The handler's two points that let waiting messages through.
    TMessagePoint FMessagePoint;
    std::array<uint8_t, 6> FShownMac{};
    bool FMacShown = false;
    // The error that is ending the capture, shown once; empty otherwise.
    std::string FShownError;
    // Local time, for the start time, the clock panel and the elapsed time.
    std::function<std::chrono::system_clock::time_point()> FClock = &std::chrono::system_clock::now;
};

// The unit's module-level variables, main thread only.
extern TForm1* Form1;
extern std::string LocalIP;
extern int32_t DefaultAdapter;
extern double StartTime; // time of day in days, 0 <= StartTime < 1
extern std::string SourceIP;
extern std::string DestIP;
extern uint32_t PacketCount;
extern bool Sniffing;
extern int64_t TotalBytes; // 64-bit: a capture past 2 GiB keeps counting
extern int32_t PacketsIn;
extern int32_t PacketsOut;
extern int32_t SkippedPackets;
extern int32_t AvgPacketSize;
extern TextFile ReportFile; // report.data, open from a capture's start to its stop

// Enables or disables the five top-level menus of Form1.
void SetMenusEnabled(bool Enabled);
