#include "Unit1SkipLines.h"

#include <QAbstractItemModel>
#include <QListWidget>

void TSkipLines::Watch(QListWidget* List) {
    FList = List;
    FStale = true;
    const QAbstractItemModel* model = List->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TSkipLines::Changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TSkipLines::Changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TSkipLines::Changed);
    connect(model, &QAbstractItemModel::modelReset, this, &TSkipLines::Changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TSkipLines::Changed);
    // An entry edited in place changes no row count, so only this signal reports it.
    connect(model, &QAbstractItemModel::dataChanged, this, &TSkipLines::Changed);
}

const std::vector<std::string>& TSkipLines::Lines() const {
    if (!FStale || FList == nullptr) {
        return FLines;
    }
    FLines.resize(static_cast<size_t>(FList->count()));
    for (int i = 0; i < FList->count(); ++i) {
        FLines[static_cast<size_t>(i)] = FList->item(i)->text().toStdString();
    }
    FStale = false;
    return FLines;
}
