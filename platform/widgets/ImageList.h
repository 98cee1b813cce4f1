// TImageList: a numbered set of small images, loaded once.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>

class TImageList : public QObject {
    Q_OBJECT

public:
    TImageList(const QStringList& Files, QObject* Parent = nullptr) : QObject(Parent) {
        for (const QString& file : Files) {
            FImages.append(QIcon(file));
        }
    }

    int Count() const { return static_cast<int>(FImages.size()); }
    const QIcon& Image(int Index) const { return FImages.at(Index); }
    const QList<QIcon>& Images() const { return FImages; }

private:
    QList<QIcon> FImages;
};
