/*
 * Asks for a name to save under and keeps it, so that the next Execute starts from it; a cancelled
 * run leaves the earlier name.
 */
#include "SaveDialog.h"

#include <QFileDialog>
#include <QWidget>

TSaveDialog::TSaveDialog(QWidget* Owner) : QObject(Owner), FOwner(Owner) {}

bool TSaveDialog::Execute() {
    // No filter, no default suffix, no initial folder, the default title.
    QFileDialog Dialog(FOwner);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!FFileName.isEmpty())
        Dialog.selectFile(FFileName);
    // OnExecute, when set, replaces the modal run and has to return QDialog::Accepted for the
    // choice to count.
    const int Result = OnExecute ? OnExecute(Dialog) : Dialog.exec();
    if (Result != QDialog::Accepted)
        return false;
    const QStringList Chosen = Dialog.selectedFiles();
    if (Chosen.isEmpty())
        return false;
    FFileName = Chosen.first();
    return true;
}
