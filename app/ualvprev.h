// TPreview: the print preview window. It paints the first page of the packet
// list's printout, laid out for a page the size of the window.
#pragma once

#include "ui_ualvprev.h"

#include <QDialog>

class TAdvListView;

class TPreview : public QDialog, public Ui::TPreview {
    Q_OBJECT

public:
    // The list is previewed, not owned; it must outlive the window.
    TPreview(QWidget* AOwner, const TAdvListView* AList);

    void PaintBox1Paint(QObject* Sender);
    void Button1Click(QObject* Sender);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    const TAdvListView* FPreviewList;
    bool FShownOnce = false;
};
