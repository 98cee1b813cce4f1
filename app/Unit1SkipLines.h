// The lines of a skip list box as the per-packet handler compares them: a copy
// kept apart from the widget, so that no packet walks it.
#pragma once

#include <QObject>
#include <string>
#include <vector>

class QListWidget;

class TSkipLines : public QObject {
public:
    // Follows List's lines from now on.
    void Watch(QListWidget* List);

    // Each line's text in UTF-8, in the list's order. The copy is made again at
    // the first look after a change, so that filling a list line by line costs
    // one copy, not one per line.
    const std::vector<std::string>& Lines() const;

private:
    void Changed() { FStale = true; }

    QListWidget* FList = nullptr;
    mutable std::vector<std::string> FLines;
    mutable bool FStale = true;
};
