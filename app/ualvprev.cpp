#include "ualvprev.h"

#include "Centre.h"
#include "Guard.h"
#include "TAdvListView.h"

#include <QApplication>
#include <QPainter>
#include <QShowEvent>

TPreview::TPreview(QWidget* AOwner, const TAdvListView* AList)
    : QDialog(AOwner), FPreviewList(AList) {
    setupUi(this);
    // The page is drawn on the window's white; the button strip keeps the
    // usual face colour.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    QPalette face = Panel1->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    Panel1->setPalette(face);

    PaintBox1->OnPaint = [this](TPaintBox* Sender) { Guarded([&] { PaintBox1Paint(Sender); }); };
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TPreview::Button1Click);
}

void TPreview::showEvent(QShowEvent* Event) {
    QDialog::showEvent(Event);
    if (FShownOnce || Event->spontaneous()) {
        return;
    }
    FShownOnce = true;
    CentreOnScreen(*this);
}

// The rectangle is the whole client area, so the page's foot lies under the
// button strip.
void TPreview::PaintBox1Paint(QObject*) {
    FPreviewList->PaintPreview(PaintBox1->Canvas(), QRect(0, 0, width(), height()));
}

void TPreview::Button1Click(QObject*) {
    close();
}
