// The main window over the scripted driver library, with its program directory
// and the user's settings in temporary directories of the test's own, for the
// tests of the Setup page.
#pragma once

#include "BoxAnswer.h"
#include "FakeAdapters.h"
#include "FileBytes.h"
#include "ProgramFile.h"
#include "SkipListFile.h"
#include "Unit1.h"
#include "WindowTestMain.h"
#include "packet32_fake.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fake = packet32_fake;

inline std::vector<std::string> Lines(const QListWidget* List) {
    std::vector<std::string> lines;
    for (int i = 0; i < List->count(); ++i)
        lines.push_back(List->item(i)->text().toStdString());
    return lines;
}

class SetupWindow : public testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        fake::SetAdapterNames(AdapterNames(3));
        UseSettingsIn("settings");
    }
    void TearDown() override {
        Close();
        ExpectDriverReleased();
    }

    // The user's settings from now on live below a fresh folder of Config, so
    // that no earlier test's file is remembered.
    void UseSettingsIn(const QString& Folder) {
        FSettingsHome = Config.filePath(Folder);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsHome);
    }
    std::string SettingsFile() const {
        return QDir(FSettingsHome).filePath("mirlond/sniffer.conf").toStdString();
    }
    void PutSettings(const std::string& Text) const {
        QDir(FSettingsHome).mkpath("mirlond");
        PutBytes(SettingsFile(), Text);
    }
    bool SettingsExist() const { return QFileInfo::exists(FSettingsHome); }
    // A stored value as text; "<type>" when it is no string.
    std::string Stored(const char* Name) const {
        const QVariant value = QSettings("mirlond", "sniffer").value(Name);
        if (!value.isValid())
            return "<missing>";
        return value.typeId() == QMetaType::QString ? value.toString().toStdString() : "<type>";
    }

    std::string FileIn(std::string_view Name) const {
        return ProgramFile(Program.path().toStdString(), Name);
    }
    bool Exists(std::string_view Name) const {
        return QFileInfo::exists(QString::fromStdString(FileIn(Name)));
    }

    // ProgramDir empty: Program's.
    TForm1& Create(const QString& ProgramDir = {}) {
        Close();
        form = std::make_unique<TForm1>(ProgramDir.isEmpty() ? Program.path() : ProgramDir);
        Form1 = form.get();
        return *form;
    }
    // Created and shown, as the program starts.
    TForm1& Start() {
        TForm1& window = Create();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }
    void Close() {
        form.reset();
        Form1 = nullptr;
    }

    QTemporaryDir Program;
    QTemporaryDir Config;
    TBoxAnswer boxes;
    std::unique_ptr<TForm1> form;

private:
    QString FSettingsHome;
};
