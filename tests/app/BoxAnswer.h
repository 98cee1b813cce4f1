// Answers the message boxes that a test's actions show, and keeps what each
// one said, so that a test can assert the boxes a user would have seen.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <vector>

struct TShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

class TBoxAnswer {
public:
    // Answer is clicked where the box has it, OK otherwise.
    explicit TBoxAnswer(QMessageBox::StandardButton Answer = QMessageBox::No) : FAnswer(Answer) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenBox(); });
        FTimer.start(5);
    }

    void SetAnswer(QMessageBox::StandardButton Answer) { FAnswer = Answer; }
    const std::vector<TShownBox>& Boxes() const { return FBoxes; }
    void Clear() { FBoxes.clear(); }
    // The texts of the boxes, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const TShownBox& box : FBoxes)
            texts.append(box.Text);
        return texts;
    }

private:
    void AnswerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        FBoxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        QAbstractButton* button = box->button(FAnswer);
        if (button == nullptr)
            button = box->button(QMessageBox::Ok);
        button->click();
    }

    QMessageBox::StandardButton FAnswer;
    QTimer FTimer;
    std::vector<TShownBox> FBoxes;
};
