// The export commands of the main window: the save dialog, the four exports
// through their buttons and menu items, and their failures in the error box.
#include "ExportWindow.h"
#include "FileBytes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <cstdio>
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
std::shared_ptr<DialogSeen> AnswerSaveDialog(TSaveDialog& SaveDialog, std::optional<QString> Name) {
    // Shared, because the handler stays in OnExecute after this function has returned and may run
    // when the caller has dropped the result, as for the button in the first test.
    auto Seen = std::make_shared<DialogSeen>();
    SaveDialog.OnExecute = [Seen, Name](QFileDialog& Dialog) {
        Seen->Came = true;
        Seen->Proposed = Dialog.selectedFiles().value(0);
        EXPECT_EQ(Dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(Dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(Dialog.defaultSuffix().isEmpty());
        EXPECT_LE(Dialog.nameFilters().size(), 1); // none, or Qt's own "All Files (*)"
        if (!Name)
            return int(QDialog::Rejected);
        // Typed into the name box, which drops the proposed file's selection
        // in the listing as typing does; selectFile would take the path apart.
        for (QAbstractItemView* const Listing : Dialog.findChildren<QAbstractItemView*>())
            Listing->clearSelection();
        // Qt's own widget dialog gives its name box this object name. Without the box the showing
        // counts as cancelled and the expectation reports why; ASSERT_NE can't be used in a lambda
        // that returns a value.
        auto* const Typed = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(Typed, nullptr);
        if (Typed == nullptr)
            return int(QDialog::Rejected);
        Typed->setText(*Name);
        return int(QDialog::Accepted);
    };
    return Seen;
}

// The parts of a zip file with their contents, apart from the document
// properties, which carry the time of writing.
std::string ZipParts(const QString& File) {
    // Prints a line per part, its name and the hash of its unpacked content, sorted by name so
    // that the order within the archive doesn't matter. The path stands in single quotes for the
    // shell, so it must contain none itself.
    const std::string Command = "/usr/bin/python3 -c 'import sys, zipfile, hashlib\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "for n in sorted(z.namelist()):\n"
                                "    if not n.startswith(\"docProps/\"):\n"
                                "        print(n, hashlib.sha256(z.read(n)).hexdigest())' '" +
                                File.toStdString() + "' 2>&1";
    // If popen fails the pointer is null: the loop ends at once, pclose isn't called and the
    // result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    std::string Out;
    char Buffer[4096];
    std::size_t Got = 0;
    while (Pipe && (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0)
        Out.append(Buffer, Got);
    return Out;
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

// Runs the four exports once by button and once by menu item, under different names, and compares
// the two files. The names have no extension, so one added on the way would leave the expected
// path missing.
TEST_F(ExportWindow, ButtonsAndMenuItemsWriteTheSameFilesUnderTheNameAsTyped) {
    for (const auto& Row : ThreeRows)
        AddRow(Row);
    for (const Command& Export : Exports) {
        SCOPED_TRACE(Export.Name);
        const QString ByButton = Path(QStringLiteral("button_%1").arg(Export.Name));
        const QString ByMenu = Path(QStringLiteral("menu_%1").arg(Export.Name));
        AnswerSaveDialog(*form->SaveDialog1, ByButton);
        (form.get()->*Export.Button)->click();
        const auto MenuDialog = AnswerSaveDialog(*form->SaveDialog1, ByMenu);
        (form.get()->*Export.Item)->trigger();
        EXPECT_TRUE(MenuDialog->Came);
        EXPECT_EQ(form->SaveDialog1->FileName(), ByMenu);

        ASSERT_TRUE(fs::exists(ByButton.toStdString()))
            << "no extension is added " << form->SaveDialog1->FileName().toStdString();
        ASSERT_TRUE(fs::exists(ByMenu.toStdString()));
        const std::string Bytes = GetBytes(ByButton.toStdString());
        if (Export.Button == &TForm1::SpeedButton8) {
            EXPECT_EQ(Bytes, ThreeRowsCsv);
        }
        if (Export.Button == &TForm1::SpeedButton7) {
            EXPECT_EQ(Bytes.rfind("<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n", 0),
                      0u);
        }
        // PK opens a zip file. Such files are compared part by part, since their bytes may differ
        // by the time of writing; other files must match byte for byte.
        if (Bytes.rfind("PK", 0) == 0) {
            EXPECT_EQ(ZipParts(ByButton), ZipParts(ByMenu));
        } else {
            EXPECT_EQ(Bytes, GetBytes(ByMenu.toStdString()));
        }
    }
    // Four exports under two names each make eight files; a leftover temporary file would raise
    // the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(Program.path().toStdString()), {}), 8);
}

TEST_F(ExportWindow, CancellingWritesNothingAndTheNextDialogProposesTheSameName) {
    for (const auto& Row : ThreeRows)
        AddRow(Row);
    const QString First = Path(QStringLiteral("first.csv"));
    const auto Initially = AnswerSaveDialog(*form->SaveDialog1, First);
    form->SpeedButton8->click();
    ASSERT_TRUE(Initially->Came);
    EXPECT_TRUE(QFileInfo(Initially->Proposed).isDir()) << "no name proposed at first";

    // Marks the file, so that a write in spite of the cancelled dialog would show as changed
    // content.
    PutBytes(First.toStdString(), "old");
    for (const Command& Export : Exports) {
        SCOPED_TRACE(Export.Name);
        const auto Cancelled = AnswerSaveDialog(*form->SaveDialog1, std::nullopt);
        (form.get()->*Export.Button)->click();
        ASSERT_TRUE(Cancelled->Came);
        // Cancelling keeps FileName, so the name confirmed for the CSV export is proposed to the
        // other commands too.
        EXPECT_EQ(Cancelled->Proposed, First);
    }
    EXPECT_EQ(GetBytes(First.toStdString()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Program.path().toStdString()), {}), 1);
    EXPECT_EQ(form->SaveDialog1->FileName(), First);

    const auto Again = AnswerSaveDialog(*form->SaveDialog1, First);
    form->ExporttoCSV1->trigger();
    EXPECT_EQ(Again->Proposed, First);
    EXPECT_EQ(GetBytes(First.toStdString()), ThreeRowsCsv) << "an existing file is replaced";
}

// No row is added here. An existing file must keep its content and a new name must not come into
// being; whether the dialog comes up is left open, as the DialogSeen results are dropped.
TEST_F(ExportWindow, AnEmptyListLeavesHtmlAndCsvFilesAlone) {
    const QString Existing = Path(QStringLiteral("existing"));
    PutBytes(Existing.toStdString(), "keep");
    for (QToolButton* Button : {form->SpeedButton7, form->SpeedButton8}) {
        AnswerSaveDialog(*form->SaveDialog1, Existing);
        Button->click();
        AnswerSaveDialog(*form->SaveDialog1, Path(QStringLiteral("new")));
        Button->click();
    }
    EXPECT_EQ(GetBytes(Existing.toStdString()), "keep");
    EXPECT_FALSE(fs::exists(Path(QStringLiteral("new")).toStdString()));
}

TEST_F(ExportWindow, FailuresShowTheirTextInTheErrorBox) {
    // HTML and CSV write nothing for an empty list, so a row is needed to reach the failure.
    AddRow(ThreeRows.front());
    const QString NoFolder = Path(QStringLiteral("missing/list"));
    struct Case {
        QToolButton* Button;
        QString Text;
    };
    // The Word and Excel texts end at the colon, where a reason may follow, hence the comparison
    // by startsWith below.
    const Case Cases[] = {
        {form->SpeedButton7, QStringLiteral("File %1 not found.").arg(NoFolder)},
        {form->SpeedButton8, QStringLiteral("File not found.")},
        {form->SpeedButton9, QStringLiteral("Cannot write %1: ").arg(NoFolder)},
        {form->SpeedButton10, QStringLiteral("Cannot write %1: ").arg(NoFolder)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Button->objectName().toStdString());
        AnswerSaveDialog(*form->SaveDialog1, NoFolder);
        C.Button->click();
        // This also empties Boxes, so that the next case finds one box and TearDown finds none.
        const QString Text = TakeErrorBox();
        EXPECT_TRUE(Text.startsWith(C.Text)) << Text.toStdString();
    }
    EXPECT_FALSE(fs::exists(Path(QStringLiteral("missing")).toStdString()));
    EXPECT_TRUE(form->isVisible()); // the window goes on
}

} // namespace
