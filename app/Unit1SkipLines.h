// The lines of a skip list box as the per-packet handler compares them: a copy
// kept up to date from the list's model, so that no packet walks the widget.
#pragma once

#include <QObject>
#include <string>
#include <vector>

class QListWidget;

class TSkipLines : public QObject {
public:
    // Follows List's lines from now on.
    void Watch(QListWidget* List);

    // Each line's text in UTF-8, in the list's order.
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    void Rebuild();

    QListWidget* FList = nullptr;
    std::vector<std::string> FLines;
};
