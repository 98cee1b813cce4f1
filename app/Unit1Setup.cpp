// The skip lists, the settings and the start-up options.
#include "Unit1.h"

void TForm1::FormShow(QObject*) {}

void TForm1::listview1DblClick(QObject*) {}

void TForm1::SpeedButton3Click(QObject*) {}
void TForm1::SpeedButton4Click(QObject*) {}
void TForm1::SpeedButton5Click(QObject*) {}
void TForm1::SpeedButton13Click(QObject*) {}
void TForm1::SpeedButton14Click(QObject*) {}
void TForm1::Configuration1Click(QObject*) {}
