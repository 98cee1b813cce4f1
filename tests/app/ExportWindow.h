// The main window for the export, print and preview commands: a form over
// the scripted driver with rows added to its packet list directly, shown.
#pragma once

#include "ScriptedWindow.h"
#include "Unit1.h"
#include "packet32_fake.h"

#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class ExportWindow : public ScriptedWindow {
protected:
    void SetUp() override {
        ScriptedWindow::SetUp();
        packet32_fake::SetAdapterNames({"eth0"});
        Create().show();
    }
    void TearDown() override {
        EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join('\n').toStdString();
        ScriptedWindow::TearDown();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // A packet row: the empty caption, then the given cells.
    void AddRow(const std::vector<std::string>& Cells) {
        form->listview1->AddItem();
        for (const std::string& cell : Cells) {
            form->listview1->AddSubItem(cell);
        }
    }

    QString Path(const QString& Name) const { return Program.filePath(Name); }

    // The text of the one error box the last command showed, answered with OK.
    QString TakeErrorBox() {
        const std::vector<TShownBox> shown = Boxes.Boxes();
        Boxes.Clear();
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty()) {
            return QStringLiteral("no error box");
        }
        EXPECT_EQ(shown.back().Icon, QMessageBox::Critical);
        EXPECT_EQ(shown.back().Title, QCoreApplication::applicationName());
        return shown.back().Text;
    }
};
