// The per-packet handler and the packet list's row colours.
#include "ReportRecord.h"
#include "TovakPacket.h"
#include "Unit1.h"
#include "ipwatchwinshoe.h"

#include <algorithm>

namespace {

// The window's counters wrap on overflow, as 32-bit machine words do.
void CountOne(int32_t& Counter) {
    Counter = static_cast<int32_t>(static_cast<uint32_t>(Counter) + 1U);
}

void CountDirection(TTovakDirection Direction) {
    if (Direction == dirIncoming) {
        CountOne(PacketsIn);
    } else if (Direction == dirOutgoing) {
        CountOne(PacketsOut);
    }
}

} // namespace

void TForm1::SnifferPacket(int32_t, const uint8_t* Frame, int32_t Size,
                           const TTovakPacketBase& Packet) {
    LocalIP = indy_ip->CurrentIP();
    ShowActivity(QStringLiteral("Sniffing"));
    PacketCount = PacketCount + 1;
    FMessagePoint.HandleWaitingMessages();
    if (Packet.EtherType() != EtherTypeIPv4) {
        return;
    }
    const auto& ip = static_cast<const TTovakIPPacket&>(Packet);
    // The packet's copy of the sniffer's address: the same six bytes, also
    // while the sniffer is being destroyed and hands over a last frame.
    ShowHardwareAddress(Packet.LocalMac());
    TotalBytes += Size;
    FormatPacketRow(ip, Frame + ReceiveBufferSize, FRow);
    SourceIP = FRow[TPacketRow::Source];
    DestIP = FRow[TPacketRow::Destination];
    if (SourceIP != LocalIP) {
        WriteReportRecord(ReportFile, SourceIP, Size);
    }
    if (DestIP != LocalIP) {
        WriteReportRecord(ReportFile, DestIP, Size);
    }
    CountDirection(ip.Direction());
    if (PassesSkipLists(FRow, FPortSkipLines.Lines(), FIPSkipLines.Lines())) {
        AddPacketRow(FRow);
    } else {
        CountOne(SkippedPackets);
    }
    ShowActivity(QStringLiteral("Idle"));
    FMessagePoint.HandleWaitingMessages();
}

void TForm1::ShowActivity(const QString& Text) {
    TStatusPanel* panel = StatusPanel(1);
    if (panel->text() != Text) {
        panel->setText(Text);
    }
}

void TForm1::ShowHardwareAddress(const uint8_t* Mac) {
    // The text changes only with the bytes: format it only then.
    if (FMacShown && std::equal(FShownMac.begin(), FShownMac.end(), Mac)) {
        return;
    }
    std::copy_n(Mac, FShownMac.size(), FShownMac.begin());
    FMacShown = true;
    ListView3->topLevelItem(0)->setText(1, QString::fromLatin1(HardwareAddress(Mac)));
}

void TForm1::AddPacketRow(const TPacketRow& Row) {
    std::array<std::string_view, TPacketRow::CellCount> cells;
    std::copy(Row.Cells.begin(), Row.Cells.end(), cells.begin());
    const int item = listview1->AddItem({}, cells);
    listview1->SetImageIndex(item, Row.ImageIndex);
    // What a click on the newest row does: select it, scroll to it, focus
    // the list; applied once per pass of the event loop.
    listview1->SelectNewestSoon();
}

void TForm1::listview1CustomDrawItem(TAdvListView* Sender, int Item, QStyle::State, bool&) {
    Sender->Canvas().FontColor = Item % 2 == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
}
