// What every test of the main window stands on: the program folder and the
// user's settings in temporary folders of the test's own, the answers to
// its modal windows, and the form itself.
#pragma once

#include "MainForm.h"
#include "ModalAnswer.h"
#include "Unit1.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

class TWindowHarness {
protected:
    TWindowHarness() {
        QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
        UseSettingsIn(QStringLiteral("settings"));
    }

    // ProgramDir empty: Program's.
    TForm1& Create(const QString& ProgramDir = {}) {
        return form.Create(ProgramDir.isEmpty() ? Program.path() : ProgramDir);
    }
    void Close() { form.reset(); }

    // The user's settings from now on live below a fresh folder of Config, so
    // that neither the user's own file nor an earlier test's is read.
    void UseSettingsIn(const QString& Folder) {
        FSettingsHome = Config.filePath(Folder);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsHome);
    }
    const QString& SettingsHome() const { return FSettingsHome; }

    QTemporaryDir Program;
    QTemporaryDir Config;
    TModalAnswer Boxes{QMessageBox::No};
    TMainForm form; // after Boxes: a box the closing window shows is answered

private:
    QString FSettingsHome;
};
