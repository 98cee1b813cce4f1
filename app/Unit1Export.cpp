// Export, print and preview of the packet list.
#include "Unit1.h"

void TForm1::SpeedButton7Click(QObject*) {}
void TForm1::SpeedButton8Click(QObject*) {}
void TForm1::SpeedButton9Click(QObject*) {}
void TForm1::SpeedButton10Click(QObject*) {}
void TForm1::SpeedButton11Click(QObject*) {}
void TForm1::SpeedButton12Click(QObject*) {}
void TForm1::Printcurrentdata1Click(QObject*) {}
void TForm1::ExporttoHTML1Click(QObject*) {}
void TForm1::ExporttoWorddocument1Click(QObject*) {}
void TForm1::ExporttoCSV1Click(QObject*) {}
void TForm1::ExporttoXLS1Click(QObject*) {}
