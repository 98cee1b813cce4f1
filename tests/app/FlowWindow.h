// The main window over the scripted driver library, for the tests of the
// capture flow: start and stop, the per-packet handler, the panels, the report.
#pragma once

#include "BoxAnswer.h"
#include "FileBytes.h"
#include "Frames.h"
#include "RunUntil.h"
#include "Unit1.h"
#include "packet32_fake.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

struct FlowTestAccess {
    static TTovakSniffer& Sniffer(TForm1& Form) { return *Form.FSniffer; }
    static bool HandingOver(const TForm1& Form) { return Form.FSniffer->HandingOver(); }
    static void SetClock(TForm1& Form, std::chrono::system_clock::time_point Now) {
        Form.FClock = [Now] { return Now; };
    }
};

class FlowWindow : public testing::Test {
protected:
    void SetUp() override {
        packet32_fake::Reset();
        packet32_fake::SetAdapters({{"eth0", "Scripted adapter", frames::LocalMac},
                                    {"eth1", "Second adapter", frames::LocalMac}});
    }
    void TearDown() override {
        Boxes.SetAnswer(QMessageBox::No);
        form.reset();
        Form1 = nullptr;
        EXPECT_EQ(packet32_fake::OpenAdapters(), 0);
        EXPECT_EQ(packet32_fake::LivePackets(), 0);
        EXPECT_TRUE(packet32_fake::Misuse().empty());
    }

    TForm1& Create(const QString& Dir = {}) {
        form = std::make_unique<TForm1>(Dir.isEmpty() ? dir.path() : Dir);
        Form1 = form.get();
        return *form;
    }
    TForm1& Window() { return *form; }
    // A window whose program folder is Folder, its timer stopped: records wait
    // in the buffer until the report is closed, as the tick would write them out.
    TForm1& CreateUntimed(const std::string& Folder) {
        TForm1& w = Create(QString::fromStdString(Folder));
        w.Timer1->stop();
        return w;
    }

    void Start() { QTest::mouseClick(form->SpeedButton1, Qt::LeftButton); }
    void Stop() { QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); }

    // Queues the frames and runs the event loop until the window has handled
    // them all.
    bool Deliver(const std::vector<frames::Bytes>& Frames, uint32_t WireLength = 0) {
        const uint32_t before = PacketCount;
        for (const auto& frame : Frames)
            packet32_fake::QueueFrame(frame, WireLength);
        return Handled(before + static_cast<uint32_t>(Frames.size()));
    }
    bool Handled(uint32_t Count) {
        return RunUntil(
            [&] { return PacketCount >= Count && !FlowTestAccess::HandingOver(*form); });
    }

    std::string ReportFileName() const { return (dir.path() + "/report.data").toStdString(); }
    std::string ReportBytes() const { return GetBytes(ReportFileName()); }

    QString Cell(QTreeWidget* List, int Row, int Column) const {
        return List->topLevelItem(Row)->text(Column);
    }

    QTemporaryDir dir;
    TBoxAnswer Boxes{QMessageBox::No};
    std::unique_ptr<TForm1> form;
};

// "address\r\nsize\r\n" for each address.
inline std::string Records(std::initializer_list<const char*> Addresses, int Size) {
    std::string bytes;
    for (const char* address : Addresses)
        bytes += std::string(address) + "\r\n" + std::to_string(Size) + "\r\n";
    return bytes;
}
