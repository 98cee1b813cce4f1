// The real program window capturing on a veth end in the test's own
// namespaces: what the injected frames must give in the list, the counters
// and report.data.
#include "BoxAnswer.h"
#include "CaptureFixture.h"
#include "FileBytes.h"
#include "RunUntil.h"
#include "ShownRows.h"
#include "TestApplication.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace frames;

namespace {

class CaptureWindow : public CaptureFixture {};

TEST_F(CaptureWindow, InjectedFramesBecomeRowsCountersAndRecords) {
    QTemporaryDir dir;
    TBoxAnswer boxes(QMessageBox::Yes);
    auto form = std::make_unique<TForm1>(dir.path());
    Form1 = form.get();
    TForm1& w = *form;
    const int adapter = w.combobox1->findText(QString::fromStdString(Hosts->CaptureLink()));
    ASSERT_GE(adapter, 0);
    w.combobox1->setCurrentIndex(adapter);
    w.skiplist->addItem(QStringLiteral("53"));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(Sniffing) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].Text.toStdString());

    const IPv4Header tcp{.protocol = 6, .source = {10, 0, 0, 7}, .dest = {192, 168, 1, 5}};
    const Bytes frames[] = {
        Ethernet(LocalMac, PeerMac, 0x0800, IP(tcp, TCP(50000, 80, 3000000000U, 7, 0x12))),
        Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 17}, UDP(53, 4000, {'a'}))),
        Ethernet(LocalMac, PeerMac, 0x0800, IP({.protocol = 1}, ICMP(8, 0))),
        Ethernet(Broadcast, PeerMac, 0x0806, Bytes(28, 1)),
    };
    for (const Bytes& frame : frames)
        Injector->Send(frame);
    ASSERT_TRUE(RunUntil([] { return PacketCount >= 4; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(PacketCount, 4u);
    ASSERT_EQ(w.listview1->Count(), 2); // UDP from port 53 is skipped
    const TListRows& rows = w.listview1->Rows();
    EXPECT_EQ(rows.SubItem(0, 0), "I");
    EXPECT_EQ(rows.SubItem(0, 1), "10.0.0.7");
    EXPECT_EQ(rows.SubItem(0, 4), "50000");
    EXPECT_EQ(rows.SubItem(0, 7), "3000000000");
    EXPECT_EQ(rows.ImageIndex(0), 1);
    EXPECT_EQ(rows.SubItem(1, 3), "ICMP");
    EXPECT_EQ(SkippedPackets, 1);
    EXPECT_EQ(PacketsIn, 3);
    const int64_t bytes =
        static_cast<int64_t>(frames[0].size() + frames[1].size() + frames[2].size());
    EXPECT_EQ(TotalBytes, bytes);
    EXPECT_EQ(w.ListView3->topLevelItem(0)->text(1), "02:11:22:33:44:55");

    QTest::mouseClick(w.SpeedButton2, Qt::LeftButton); // and Yes to the report
    const auto record = [](const char* Address, size_t Size) {
        return std::string(Address) + "\r\n" + std::to_string(Size) + "\r\n";
    };
    EXPECT_EQ(GetBytes((dir.path() + "/report.data").toStdString()),
              record("10.0.0.7", frames[0].size()) + record("192.168.1.5", frames[0].size()) +
                  record("192.0.2.1", frames[1].size()) + record("198.51.100.7", frames[1].size()) +
                  record("192.0.2.1", frames[2].size()) + record("198.51.100.7", frames[2].size()));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet4);
    EXPECT_EQ(ShownRows(*w.ListView4).size(), 4u);
    form.reset();
    Form1 = nullptr;
}

} // namespace
