// The main window over the scripted driver library, for the tests of the
// Setup page: the user's settings file and the skip-list files.
#pragma once

#include "FileBytes.h"
#include "ProgramFile.h"
#include "ScriptedWindow.h"
#include "SkipListFile.h"
#include "Unit1.h"
#include "packet32_fake.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fake = packet32_fake;

inline std::vector<std::string> Lines(const QListWidget* List) {
    std::vector<std::string> lines;
    lines.reserve(List->count());
    for (int i = 0; i < List->count(); ++i) {
        lines.push_back(List->item(i)->text().toStdString());
    }
    return lines;
}

class SetupWindow : public ScriptedWindow {
protected:
    std::string SettingsFile() const {
        return QDir(SettingsHome()).filePath("mirlond/sniffer.conf").toStdString();
    }
    void PutSettings(const std::string& Text) const {
        QDir(SettingsHome()).mkpath("mirlond");
        PutBytes(SettingsFile(), Text);
    }
    bool SettingsExist() const { return QFileInfo::exists(SettingsHome()); }
    // A stored value as text; "<type>" when it is no string.
    std::string Stored(const char* Name) const {
        const QVariant value = QSettings("mirlond", "sniffer").value(Name);
        if (!value.isValid()) {
            return "<missing>";
        }
        return value.typeId() == QMetaType::QString ? value.toString().toStdString() : "<type>";
    }

    std::string FileIn(std::string_view Name) const {
        return ProgramFile(Program.path().toStdString(), Name);
    }
    bool Exists(std::string_view Name) const {
        return QFileInfo::exists(QString::fromStdString(FileIn(Name)));
    }

    // Created and shown, as the program starts.
    TForm1& Start() {
        TForm1& window = Create();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }
};
