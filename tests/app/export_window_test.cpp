// The export commands of the main window: the save dialog, the four exports
// through their buttons and menu items, and their failures in the error box.
#include "CommandOutput.h"
#include "ExportWindow.h"
#include "FileBytes.h"
#include "SmallTmpfs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The ten cells that follow the caption, which AddRow leaves empty. The rows cover number cells,
// n/a cells and an empty Data cell.
const std::vector<std::vector<std::string>> ThreeRows = {
    {"I", "10.0.0.2", "10.0.0.1", "TCP", "50000", "80", "1", "2", "24", "GET /"},
    {"O", "10.0.0.1", "10.0.0.2", "UDP", "53", "1024", "n/a", "n/a", "n/a", ""},
    {"I", "10.0.0.3", "10.0.0.1", "ICMP", "n/a", "n/a", "n/a", "n/a", "n/a", "0"},
};

// The empty caption in column S gives each row its leading comma, and the empty Data cell of the
// UDP row leaves a trailing one.
const char* const ThreeRowsCsv = "S,IO,Source,Destination,Type,Local,Remote,Ack,Seq,Flag,Data\r\n"
                                 ",I,10.0.0.2,10.0.0.1,TCP,50000,80,1,2,24,GET /\r\n"
                                 ",O,10.0.0.1,10.0.0.2,UDP,53,1024,n/a,n/a,n/a,\r\n"
                                 ",I,10.0.0.3,10.0.0.1,ICMP,n/a,n/a,n/a,n/a,n/a,0\r\n";

// What the save dialog proposed when it came up.
struct DialogSeen {
    bool Came = false;
    QString Proposed; // the full path, or the folder alone when no name is proposed
};

// Answers the next showing of the save dialog: confirms Name as if typed, or
// cancels when there is none.
std::shared_ptr<DialogSeen> AnswerSaveDialog(TSaveDialog& SaveDialog,
                                             const std::optional<QString>& Name) {
    auto seen = std::make_shared<DialogSeen>();
    SaveDialog.OnExecute = [seen, Name](QFileDialog& Dialog) {
        seen->Came = true;
        seen->Proposed = Dialog.selectedFiles().value(0);
        EXPECT_EQ(Dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(Dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(Dialog.defaultSuffix().isEmpty());
        EXPECT_LE(Dialog.nameFilters().size(), 1); // none, or Qt's own "All Files (*)"
        if (!Name) {
            return int(QDialog::Rejected);
        }
        // Typed into the name box, which drops the proposed file's selection
        // in the listing as typing does; selectFile would take the path apart.
        for (QAbstractItemView* const listing : Dialog.findChildren<QAbstractItemView*>()) {
            listing->clearSelection();
        }
        auto* const typed = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(typed, nullptr);
        if (typed == nullptr) {
            return int(QDialog::Rejected);
        }
        typed->setText(*Name);
        return int(QDialog::Accepted);
    };
    return seen;
}

// The parts of a zip file with their contents, apart from the document
// properties, which carry the time of writing.
std::string ZipParts(const QString& File) {
    const std::string command = "/usr/bin/python3 -c 'import sys, zipfile, hashlib\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "for n in sorted(z.namelist()):\n"
                                "    if not n.startswith(\"docProps/\"):\n"
                                "        print(n, hashlib.sha256(z.read(n)).hexdigest())' '" +
                                File.toStdString() + "'";
    return CommandOutput(command);
}

// The widgets are given as pointers to members, so that the table needs no form; the tests bind
// them to their own with form.get()->*.
struct Command {
    const char* Name;
    QToolButton* TForm1::*Button;
    QAction* TForm1::*Item;
};

const Command Exports[] = {
    {"html", &TForm1::SpeedButton7, &TForm1::ExporttoHTML1},
    {"csv", &TForm1::SpeedButton8, &TForm1::ExporttoCSV1},
    {"word", &TForm1::SpeedButton9, &TForm1::ExporttoWorddocument1},
    {"excel", &TForm1::SpeedButton10, &TForm1::ExporttoXLS1},
};

TEST_F(ExportWindow, ButtonsAndMenuItemsWriteTheSameFilesUnderTheNameAsTyped) {
    for (const auto& row : ThreeRows) {
        AddRow(row);
    }
    for (const Command& exported : Exports) {
        SCOPED_TRACE(exported.Name);
        const QString byButton = Path(QStringLiteral("button_%1").arg(exported.Name));
        const QString byMenu = Path(QStringLiteral("menu_%1").arg(exported.Name));
        AnswerSaveDialog(*form->SaveDialog1, byButton);
        (form.get()->*exported.Button)->click();
        const auto menuDialog = AnswerSaveDialog(*form->SaveDialog1, byMenu);
        (form.get()->*exported.Item)->trigger();
        EXPECT_TRUE(menuDialog->Came);
        EXPECT_EQ(form->SaveDialog1->FileName(), byMenu);

        ASSERT_TRUE(fs::exists(byButton.toStdString()))
            << "no extension is added " << form->SaveDialog1->FileName().toStdString();
        ASSERT_TRUE(fs::exists(byMenu.toStdString()));
        const std::string bytes = GetBytes(byButton.toStdString());
        if (exported.Button == &TForm1::SpeedButton8) {
            EXPECT_EQ(bytes, ThreeRowsCsv);
        }
        if (exported.Button == &TForm1::SpeedButton7) {
            EXPECT_EQ(bytes.rfind("<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n", 0),
                      0u);
        }
        if (bytes.rfind("PK", 0) == 0) {
            EXPECT_EQ(ZipParts(byButton), ZipParts(byMenu));
        } else {
            EXPECT_EQ(bytes, GetBytes(byMenu.toStdString()));
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Program.path().toStdString()), {}), 8);
}

TEST_F(ExportWindow, CancellingWritesNothingAndTheNextDialogProposesTheSameName) {
    for (const auto& row : ThreeRows) {
        AddRow(row);
    }
    const QString first = Path(QStringLiteral("first.csv"));
    const auto initially = AnswerSaveDialog(*form->SaveDialog1, first);
    form->SpeedButton8->click();
    ASSERT_TRUE(initially->Came);
    EXPECT_TRUE(QFileInfo(initially->Proposed).isDir()) << "no name proposed at first";

    PutBytes(first.toStdString(), "old");
    for (const Command& exported : Exports) {
        SCOPED_TRACE(exported.Name);
        const auto cancelled = AnswerSaveDialog(*form->SaveDialog1, std::nullopt);
        (form.get()->*exported.Button)->click();
        ASSERT_TRUE(cancelled->Came);
        EXPECT_EQ(cancelled->Proposed, first);
    }
    EXPECT_EQ(GetBytes(first.toStdString()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Program.path().toStdString()), {}), 1);
    EXPECT_EQ(form->SaveDialog1->FileName(), first);

    const auto again = AnswerSaveDialog(*form->SaveDialog1, first);
    form->ExporttoCSV1->trigger();
    EXPECT_EQ(again->Proposed, first);
    EXPECT_EQ(GetBytes(first.toStdString()), ThreeRowsCsv) << "an existing file is replaced";
}

TEST_F(ExportWindow, AnEmptyListLeavesHtmlAndCsvFilesAlone) {
    const QString existing = Path(QStringLiteral("existing"));
    PutBytes(existing.toStdString(), "keep");
    for (QToolButton* button : {form->SpeedButton7, form->SpeedButton8}) {
        AnswerSaveDialog(*form->SaveDialog1, existing);
        button->click();
        AnswerSaveDialog(*form->SaveDialog1, Path(QStringLiteral("new")));
        button->click();
    }
    EXPECT_EQ(GetBytes(existing.toStdString()), "keep");
    EXPECT_FALSE(fs::exists(Path(QStringLiteral("new")).toStdString()));
}

TEST_F(ExportWindow, FailuresShowTheirTextInTheErrorBox) {
    AddRow(ThreeRows.front());
    const QString noFolder = Path(QStringLiteral("missing/list"));
    struct Case {
        QToolButton* Button;
        QString Text;
    };
    const Case cases[] = {
        {form->SpeedButton7, QStringLiteral("File %1 not found.").arg(noFolder)},
        {form->SpeedButton8, QStringLiteral("File not found.")},
        {form->SpeedButton9, QStringLiteral("Cannot write %1: ").arg(noFolder)},
        {form->SpeedButton10, QStringLiteral("Cannot write %1: ").arg(noFolder)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button->objectName().toStdString());
        AnswerSaveDialog(*form->SaveDialog1, noFolder);
        c.Button->click();
        const QString text = TakeErrorBox();
        EXPECT_TRUE(text.startsWith(c.Text)) << text.toStdString();
    }
    EXPECT_FALSE(fs::exists(Path(QStringLiteral("missing")).toStdString()));
    EXPECT_TRUE(form->isVisible()); // the window goes on
}

// An export over an earlier one on a full disk says so and keeps the earlier file.
TEST_F(ExportWindow, AnExportToAFullDiskSaysSoAndKeepsTheFileThatWasThere) {
    const SmallTmpfs disk(16 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.WhyNot();
    }
    for (const auto& row : ThreeRows) {
        AddRow(row);
    }
    const std::string name = disk.Path() + "/list";
    PutBytes(name, "an earlier export\r\n");
    fs::permissions(name, fs::perms(0640));
    ASSERT_TRUE(disk.Fill());
    const QString chosen = QString::fromStdString(name);
    const struct {
        QToolButton* Button;
        QString Text;
    } cases[] = {
        {form->SpeedButton7, QStringLiteral("Disk full.")},
        {form->SpeedButton8, QStringLiteral("Disk full.")},
        {form->SpeedButton9, QStringLiteral("Cannot write %1: Disk full.").arg(chosen)},
        {form->SpeedButton10, QStringLiteral("Cannot write %1: Disk full.").arg(chosen)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button->objectName().toStdString());
        AnswerSaveDialog(*form->SaveDialog1, chosen);
        c.Button->click();
        EXPECT_EQ(TakeErrorBox(), c.Text);
        EXPECT_EQ(GetBytes(name), "an earlier export\r\n");
        EXPECT_EQ(fs::status(name).permissions(), fs::perms(0640));
    }
}

} // namespace
