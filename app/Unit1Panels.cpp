// The one-second tick: the clock panel and, during a capture, the statistics
// and the local address; it also keeps the report file written out.
#include "ClockText.h"
#include "Errors.h"
#include "Unit1.h"
#include "ipwatchwinshoe.h"

namespace {

QString Decimal(int64_t Value) {
    return QString::number(Value);
}

} // namespace

void TForm1::Timer1Timer(QObject*) {
    const TLocalTime now = LocalTimeOf(FClock());
    const std::string date = ShortDateText(now.Fields);
    const std::string time = LongTimeText(now.Fields);
    StatusPanel(5)->setText(QStringLiteral("Date : ") + QString::fromLocal8Bit(date) +
                            QStringLiteral(" - Time : ") + QString::fromLocal8Bit(time));
    LocalIP = indy_ip->CurrentIP();
    if (!Sniffing) {
        return;
    }
    ListView3->topLevelItem(2)->setText(1, QString::fromStdString(indy_ip->CurrentIP()));
    if (TotalBytes > 100 && PacketCount != 0) {
        AvgPacketSize = static_cast<int32_t>(TotalBytes / static_cast<int64_t>(PacketCount));
    }
    QTreeWidgetItem* const row0 = ListView2->topLevelItem(0);
    QTreeWidgetItem* const row1 = ListView2->topLevelItem(1);
    QTreeWidgetItem* const row2 = ListView2->topLevelItem(2);
    QTreeWidgetItem* const row3 = ListView2->topLevelItem(3);
    row3->setText(1, Decimal(AvgPacketSize));
    row3->setText(3, Decimal(SkippedPackets));
    row2->setText(3, Decimal(PacketsOut));
    row2->setText(1, Decimal(PacketsIn));
    row1->setText(3, Decimal(PacketCount));
    row0->setText(3, QString::fromLocal8Bit(ElapsedText(StartTime, TimeOfDay(now))));
    row1->setText(1, Decimal(TotalBytes));

    FlushReportFile();
}

// A crash loses at most a second of records. A capture that cannot write its
// report, or whose thread has ended by itself, is ended here, once.
void TForm1::FlushReportFile() {
    if (!FShownError.empty()) {
        return; // being ended already
    }
    if (ReportFile.IsOpen()) {
        try {
            ReportFile.Flush();
        } catch (const Exception& error) {
            EndCaptureWithError(error.Message());
            return;
        }
    }
    if (FSniffer && FSniffer->CaptureEnded()) {
        EndCaptureWithError(FSniffer->CaptureEndReason());
    }
}
