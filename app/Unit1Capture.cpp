// Capture start and stop, the menus' part in them, and the report summary.
#include "ClockText.h"
#include "Convert.h"
#include "ErrorBox.h"
#include "Errors.h"
#include "ProgramFile.h"
#include "ReportList.h"
#include "ReportRecord.h"
#include "Unit1.h"

#include <QMessageBox>
#include <utility>

TextFile ReportFile;

void SetMenusEnabled(bool Enabled) {
    if (Form1 == nullptr) {
        return;
    }
    for (QMenu* menu :
         {Form1->File1, Form1->Sniffer1, Form1->Export1, Form1->Setup1, Form1->About1}) {
        menu->setEnabled(Enabled);
    }
}

void TForm1::SetUpCaptureFlow() {
    FPortSkipLines.Watch(skiplist);
    FIPSkipLines.Watch(ipskiplist);
}

std::string TForm1::ReportFileName() const {
    return ProgramFile(FProgramDir.toStdString(), ReportName);
}

void TForm1::SpeedButton1Click(QObject*) {
    if (FSniffer && FSniffer->Stopping()) {
        return; // the last capture is still stopping
    }
    SetMenusEnabled(false);
    ReportFile.Rewrite(ReportFileName());
    PacketsIn = 0;
    PacketsOut = 0;
    SkippedPackets = 0;
    AvgPacketSize = 0;
    const TLocalTime now = LocalTimeOf(FClock());
    StartTime = TimeOfDay(now);
    Sniffing = true;
    PacketCount = 0;
    ListView2->topLevelItem(0)->setText(1, QString::fromLocal8Bit(LongTimeText(now.Fields)));
    listview1->Clear();
    const int32_t index = combobox1->currentIndex();
    if (!FSniffer->Start(index)) {
        FailedStart(index);
        return;
    }
    combobox1->setEnabled(false);
    StatusPanel(3)->setText(QStringLiteral("Active"));
    PageControl1->setCurrentWidget(TabSheet1);
    for (QWidget* page : {TabSheet2, TabSheet3, TabSheet4}) {
        PageControl1->setTabVisible(PageControl1->indexOf(page), false);
    }
    toolpanel->setVisible(false);
    SpeedButton2->setEnabled(true);
    SpeedButton1->setEnabled(false);
}

// A capture that cannot start is no capture: the window says why and goes
// back to its idle look, with the empty report closed and nothing asked.
void TForm1::FailedStart(int32_t Index) {
    std::string reason;
    if (Index < 0) {
        reason = "No adapter is selected";
    } else {
        const std::string& detail = FSniffer->StartFailReason();
        reason = "Cannot start capturing on " + combobox1->itemText(Index).toStdString() + ": " +
                 (detail.empty() ? std::string("the adapter cannot be opened") : detail);
    }
    Sniffing = false;
    SetMenusEnabled(true);
    SpeedButton2->setChecked(true);
    SpeedButton2->setEnabled(false);
    SpeedButton1->setEnabled(true);
    StatusPanel(3)->setText(QStringLiteral("Inactive"));
    ReportFile.Close();
    throw Exception(reason);
}

void TForm1::SpeedButton2Click(QObject*) {
    SpeedButton2->setEnabled(false);
    SpeedButton1->setEnabled(true);
    SetMenusEnabled(true);
    Sniffing = false;
    // Inside a hand-over the engine ends the capture only once it has
    // returned, and a record may still come: the rest waits until it says so.
    // While the window goes, the sniffer is being destroyed and ends it.
    if (FSniffer) {
        FSniffer->Stop();
    }
    if (FSniffer && FSniffer->Stopping()) {
        return;
    }
    FinishStopSteps();
}

void TForm1::SnifferStopped() {
    FinishStopSteps();
}

// Stop's steps after the engine has stopped: the report file, the idle look
// and the question.
void TForm1::FinishStopSteps() {
    const std::string shown = std::exchange(FShownError, std::string());
    if (!ReportFile.IsOpen()) {
        ShowIdleLook(); // no capture was started
        return;
    }
    try {
        ReportFile.Close();
    } catch (const Exception& error) {
        if (error.Message() == shown) {
            return; // the box has said so already
        }
        throw;
    }
    ShowIdleLook();
    AskForReport();
}

void TForm1::ShowIdleLook() {
    for (QWidget* page : {TabSheet2, TabSheet3, TabSheet4}) {
        PageControl1->setTabVisible(PageControl1->indexOf(page), true);
    }
    TotalBytes = 0;
    toolpanel->setVisible(true);
    combobox1->setEnabled(true);
    StatusPanel(3)->setText(QStringLiteral("Inactive"));
}

void TForm1::AskForReport() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Do you want to run the report feature now?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes) {
        return;
    }
    SpeedButton15Click(SpeedButton15);
    PageControl1->setCurrentWidget(TabSheet4);
}

void TForm1::StartSniffing1Click(QObject*) {
    SpeedButton1->setChecked(true);
    SpeedButton1Click(SpeedButton1);
}

void TForm1::StopSniffing1Click(QObject*) {
    SpeedButton2->setChecked(true);
    SpeedButton2Click(SpeedButton2);
}

// The capture has ended for an error (a report record or the report file
// could not be written, the adapter went away): say so once, then stop as
// the Stop button does.
void TForm1::EndCaptureWithError(const std::string& Reason) {
    FShownError = Reason;
    ShowErrorBox(QString::fromStdString(Reason), this);
    SpeedButton2->setChecked(true);
    SpeedButton2Click(SpeedButton2);
}

void TForm1::SpeedButton15Click(QObject*) {
    ShowReportSummary(*ListView4, ReportFileName());
}
