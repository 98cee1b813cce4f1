// Export, print and preview of the packet list.
#include "SaveDialog.h"
#include "Unit1.h"
#include "ualvprev.h"

#include <memory>

namespace {

using ListExport = void (TAdvListView::*)(const std::string& FileName) const;

// Asks for a name and exports the list under it, exactly as confirmed.
void ExportThroughDialog(TSaveDialog& Dialog, const TAdvListView& List, ListExport Export) {
    if (!Dialog.Execute()) {
        return;
    }
    (List.*Export)(Dialog.FileName().toStdString());
}

} // namespace

void TForm1::SpeedButton7Click(QObject*) {
    ExportThroughDialog(*SaveDialog1, *listview1, &TAdvListView::ExportHTML);
}

void TForm1::SpeedButton8Click(QObject*) {
    ExportThroughDialog(*SaveDialog1, *listview1, &TAdvListView::ExportCSV);
}

void TForm1::SpeedButton9Click(QObject*) {
    ExportThroughDialog(*SaveDialog1, *listview1, &TAdvListView::ExportWordDocument);
}

void TForm1::SpeedButton10Click(QObject*) {
    ExportThroughDialog(*SaveDialog1, *listview1, &TAdvListView::ExportExcelWorkbook);
}

void TForm1::SpeedButton11Click(QObject*) {
    listview1->PrintList();
}

// A fresh preview window each time, gone when its modal showing ends.
void TForm1::SpeedButton12Click(QObject*) {
    const auto preview = std::make_unique<TPreview>(this, listview1);
    preview->exec();
}

// The menu items perform their buttons' clicks, whether the buttons show or not.
void TForm1::Printcurrentdata1Click(QObject*) {
    SpeedButton11->click();
}

void TForm1::ExporttoHTML1Click(QObject*) {
    SpeedButton7->click();
}

void TForm1::ExporttoWorddocument1Click(QObject*) {
    SpeedButton9->click();
}

void TForm1::ExporttoCSV1Click(QObject*) {
    SpeedButton8->click();
}

void TForm1::ExporttoXLS1Click(QObject*) {
    SpeedButton10->click();
}
