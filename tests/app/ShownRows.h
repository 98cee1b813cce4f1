// The rows that a list view shows, as the user reads them, once the view has
// caught up with the rows stored in it.
#pragma once

#include "RunUntil.h"
#include "TAdvListView.h"

#include <QStringList>
#include <vector>

inline std::vector<QStringList> ShownRows(TAdvListView& List) {
    RunUntil([&] { return List.model()->rowCount() == List.Count(); });
    const QAbstractItemModel& model = *List.model();
    std::vector<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c) {
            cells << model.index(r, c).data().toString();
        }
        rows.push_back(cells);
    }
    return rows;
}
