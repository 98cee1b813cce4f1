// Handlers bound by the layout whose work comes with the window's later
// features; each moves to the file of its feature when that is built.
#include "Unit1.h"

// Gives empty bodies to handlers whose addresses the constructor's bindings take, or which
// showEvent calls, so that the window can be linked and shown while their events do nothing. A
// member function may have only one definition in a program, so a body here has to go when another
// one is linked in.
void TForm1::FormShow(QObject*) {}

void TForm1::SnifferPacket(int32_t, const uint8_t*, int32_t, const TTovakPacketBase&) {}

void TForm1::SpeedButton1Click(QObject*) {}
void TForm1::SpeedButton2Click(QObject*) {}
void TForm1::StartSniffing1Click(QObject*) {}
void TForm1::StopSniffing1Click(QObject*) {}

void TForm1::Timer1Timer(QObject*) {}

// DefaultDraw stays as the list passed it.
void TForm1::listview1CustomDrawItem(TAdvListView*, int, QStyle::State, bool&) {}
void TForm1::listview1CustomDrawSubItem(TAdvListView*, int, int, QStyle::State, bool&) {}
void TForm1::listview1DblClick(QObject*) {}

void TForm1::SpeedButton15Click(QObject*) {}

void TForm1::SpeedButton3Click(QObject*) {}
void TForm1::SpeedButton4Click(QObject*) {}
void TForm1::SpeedButton5Click(QObject*) {}
void TForm1::SpeedButton13Click(QObject*) {}
void TForm1::SpeedButton14Click(QObject*) {}
void TForm1::Configuration1Click(QObject*) {}

void TForm1::SpeedButton7Click(QObject*) {}
void TForm1::SpeedButton8Click(QObject*) {}
void TForm1::SpeedButton9Click(QObject*) {}
void TForm1::SpeedButton10Click(QObject*) {}
void TForm1::SpeedButton11Click(QObject*) {}
void TForm1::SpeedButton12Click(QObject*) {}
// Empty too, so these entries do not pass a click on to their buttons.
void TForm1::Printcurrentdata1Click(QObject*) {}
void TForm1::ExporttoHTML1Click(QObject*) {}
void TForm1::ExporttoWorddocument1Click(QObject*) {}
void TForm1::ExporttoCSV1Click(QObject*) {}
void TForm1::ExporttoXLS1Click(QObject*) {}
