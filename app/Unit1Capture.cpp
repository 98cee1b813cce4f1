// Capture start and stop, the report, the per-packet handler and the panels.
#include "Unit1.h"

void TForm1::SnifferPacket(int32_t, const uint8_t*, int32_t, const TTovakPacketBase&) {}

void TForm1::SpeedButton1Click(QObject*) {}
void TForm1::SpeedButton2Click(QObject*) {}
void TForm1::StartSniffing1Click(QObject*) {}
void TForm1::StopSniffing1Click(QObject*) {}

void TForm1::Timer1Timer(QObject*) {}

void TForm1::listview1CustomDrawItem(TAdvListView*, int, QStyle::State, bool&) {}
void TForm1::listview1CustomDrawSubItem(TAdvListView*, int, int, QStyle::State, bool&) {}

void TForm1::SpeedButton15Click(QObject*) {}
