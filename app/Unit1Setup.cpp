// The skip lists, the settings and the start-up options.
#include "Convert.h"
#include "Errors.h"
#include "ProgramFile.h"
#include "Registry.h"
#include "SkipListFile.h"
#include "Unit1.h"

#include <QByteArray>
#include <QListWidget>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

const std::string SettingsKey = R"(\Software\mirlond\sniffer)";

// Sub-item of the packet row's "Source" column (column 0 is the caption).
constexpr std::size_t SourceSubItem = 1;

// An entry keeps its bytes beside its text, so that bytes read from a file
// are written back unchanged even where they are no UTF-8.
constexpr int EntryBytesRole = Qt::UserRole;

void AppendEntry(QListWidget* List, const std::string& Bytes) {
    if (List->count() == std::numeric_limits<int>::max()) {
        throw Exception("Unable to insert a line");
    }
    try {
        auto item = std::make_unique<QListWidgetItem>(QString::fromStdString(Bytes));
        item->setData(EntryBytesRole, QByteArray::fromStdString(Bytes));
        List->addItem(item.release());
    } catch (const std::bad_alloc&) {
        throw Exception("Unable to insert a line");
    }
}

std::vector<std::string> EntriesOf(const QListWidget* List) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(List->count()));
    for (int i = 0; i < List->count(); ++i) {
        const QListWidgetItem* item = List->item(i);
        const QVariant bytes = item->data(EntryBytesRole);
        entries.push_back(bytes.isValid() ? bytes.toByteArray().toStdString()
                                          : item->text().toStdString());
    }
    return entries;
}

void SaveList(const QString& ProgramDir, const QListWidget* List, std::string_view Name) {
    SaveSkipList(ProgramFile(ProgramDir.toStdString(), Name), EntriesOf(List));
}

// Without a file the list stays as it is.
void LoadList(const QString& ProgramDir, QListWidget* List, std::string_view Name) {
    const auto entries = LoadSkipList(ProgramFile(ProgramDir.toStdString(), Name));
    if (!entries) {
        return;
    }
    List->clear();
    for (const std::string& entry : *entries) {
        AppendEntry(List, entry);
    }
}

// The edit box is emptied only once the file holds the new entry.
void AddEntry(const QString& ProgramDir, QListWidget* List, QLineEdit* Edit,
              std::string_view Name) {
    AppendEntry(List, Edit->text().toStdString());
    SaveList(ProgramDir, List, Name);
    Edit->clear();
}

// The file is written also when nothing is selected.
void DeleteSelectedEntry(const QString& ProgramDir, QListWidget* List, std::string_view Name) {
    const QList<QListWidgetItem*> selected = List->selectedItems();
    if (!selected.isEmpty()) {
        const std::unique_ptr<QListWidgetItem> removed(List->takeItem(List->row(selected.first())));
        List->clearSelection();
    }
    SaveList(ProgramDir, List, Name);
}

// An index the selector does not have leaves it without a selection.
void SelectAdapter(QComboBox* Selector, int32_t Index) {
    Selector->setCurrentIndex(Index >= 0 && Index < Selector->count() ? Index : -1);
}

} // namespace

void TForm1::FormShow(QObject*) {
    LoadList(FProgramDir, skiplist, PortSkipListName);
    LoadList(FProgramDir, ipskiplist, IpSkipListName);

    TRegistry registry;
    registry.OpenKey(SettingsKey, false);
    const std::string adapter = registry.ReadString("def_adapter");
    const std::string start = registry.ReadString("start");
    registry.CloseKey();

    DefaultAdapter = TextToNumber(adapter);
    SelectAdapter(combobox2, DefaultAdapter);
    SelectAdapter(combobox1, DefaultAdapter);
    if (start == "TRUE") {
        startbox->setChecked(true);
        SpeedButton1Click(SpeedButton1);
        SpeedButton1->setChecked(true); // releases the Stop button
    } else {
        startbox->setChecked(false);
    }
}

void TForm1::listview1DblClick(QObject*) {
    const int row = listview1->Selected();
    if (row < 0) {
        return;
    }
    const std::string_view source =
        listview1->Rows().SubItem(static_cast<std::size_t>(row), SourceSubItem);
    Edit2->setText(QString::fromUtf8(source.data(), static_cast<qsizetype>(source.size())));
    PageControl1->setCurrentWidget(TabSheet2);
}

void TForm1::SpeedButton3Click(QObject*) {
    TRegistry registry;
    registry.OpenKey(SettingsKey, true);
    registry.WriteString("def_adapter", NumberToText(combobox2->currentIndex()));
    registry.WriteString("start", startbox->isChecked() ? "TRUE" : "FALSE");
    registry.CloseKey();
    SaveList(FProgramDir, skiplist, PortSkipListName);
    SaveList(FProgramDir, ipskiplist, IpSkipListName);
}

void TForm1::SpeedButton4Click(QObject*) {
    DeleteSelectedEntry(FProgramDir, skiplist, PortSkipListName);
}

void TForm1::SpeedButton5Click(QObject*) {
    AddEntry(FProgramDir, skiplist, Edit1, PortSkipListName);
}

void TForm1::SpeedButton13Click(QObject*) {
    DeleteSelectedEntry(FProgramDir, ipskiplist, IpSkipListName);
}

void TForm1::SpeedButton14Click(QObject*) {
    AddEntry(FProgramDir, ipskiplist, Edit2, IpSkipListName);
}

void TForm1::Configuration1Click(QObject*) {
    PageControl1->setCurrentWidget(TabSheet2);
}
