#include "Unit1SkipLines.h"

#include <QAbstractItemModel>
#include <QListWidget>

void TSkipLines::Watch(QListWidget* List) {
    FList = List;
    const QAbstractItemModel* model = List->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TSkipLines::Rebuild);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TSkipLines::Rebuild);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TSkipLines::Rebuild);
    connect(model, &QAbstractItemModel::modelReset, this, &TSkipLines::Rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TSkipLines::Rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this, &TSkipLines::Rebuild);
    Rebuild();
}

void TSkipLines::Rebuild() {
    FLines.resize(static_cast<size_t>(FList->count()));
    for (int i = 0; i < FList->count(); ++i)
        FLines[static_cast<size_t>(i)] = FList->item(i)->text().toStdString();
}
