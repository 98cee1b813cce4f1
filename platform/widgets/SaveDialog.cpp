#include "SaveDialog.h"

#include <QFileDialog>
#include <QWidget>

TSaveDialog::TSaveDialog(QWidget* Owner) : QObject(Owner), FOwner(Owner) {}

bool TSaveDialog::Execute() {
    // No filter, no default suffix, no initial folder, the default title.
    QFileDialog dialog(FOwner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!FFileName.isEmpty()) {
        dialog.selectFile(FFileName);
    }
    const int result = OnExecute ? OnExecute(dialog) : dialog.exec();
    if (result != QDialog::Accepted) {
        return false;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return false;
    }
    FFileName = chosen.first();
    return true;
}
