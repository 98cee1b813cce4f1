// The main window over the scripted driver library, for the tests of the
// capture flow: start and stop, the per-packet handler, the panels, the report.
#pragma once

#include "FileBytes.h"
#include "Frames.h"
#include "RunUntil.h"
#include "ScriptedWindow.h"
#include "TestAccess.h"
#include "Unit1.h"
#include "packet32_fake.h"

#include <QTest>
#include <gtest/gtest.h>

class FlowWindow : public ScriptedWindow {
protected:
    void SetUp() override {
        ScriptedWindow::SetUp();
        packet32_fake::SetAdapters({{"eth0", "Scripted adapter", frames::LocalMac},
                                    {"eth1", "Second adapter", frames::LocalMac}});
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
        for (const auto& frame : Frames) {
            packet32_fake::QueueFrame(frame, WireLength);
        }
        return Handled(before + static_cast<uint32_t>(Frames.size()));
    }
    bool Handled(uint32_t Count) {
        return RunUntil([&] { return PacketCount >= Count && !TestAccess::HandingOver(*form); });
    }

    std::string ReportFileName() const { return (Program.path() + "/report.data").toStdString(); }
    std::string ReportBytes() const { return GetBytes(ReportFileName()); }

    QString Cell(QTreeWidget* List, int Row, int Column) const {
        return List->topLevelItem(Row)->text(Column);
    }
};

// "address\r\nsize\r\n" for each address.
inline std::string Records(std::initializer_list<const char*> Addresses, int Size) {
    std::string bytes;
    for (const char* address : Addresses) {
        bytes += std::string(address) + "\r\n" + std::to_string(Size) + "\r\n";
    }
    return bytes;
}
