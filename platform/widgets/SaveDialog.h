// TSaveDialog: the save-file dialog of the exports. It proposes the name
// confirmed last, asks nothing before replacing a file and adds no extension.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TSaveDialog : public QObject {
    Q_OBJECT

public:
    explicit TSaveDialog(QWidget* Owner);

    // Shows the dialog modally; true when the user confirmed a name, which
    // then is FileName. A cancelled dialog leaves FileName as it was.
    bool Execute();

    // The full path confirmed last; empty until the first confirmation.
    const QString& FileName() const { return FFileName; }

    // For tests, which answer in place of a person: called with the dialog
    // set up but not shown, in place of its modal showing, and returns what
    // that showing would (QDialog::Accepted or Rejected).
    std::function<int(QFileDialog& Dialog)> OnExecute;

private:
    QWidget* FOwner;
    QString FFileName;
};
