// Answers the modal windows that a test's actions open, from inside their
// modal loops, as a user would: message boxes are answered and kept, so that
// a test can assert the boxes a user would have seen; other modal windows go
// to the handler given for their type; a modal window nobody answers is
// closed with a failure, so that no test hangs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

struct TShownBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

class TModalAnswer {
public:
    // Answer is clicked where the box has it, OK otherwise.
    explicit TModalAnswer(QMessageBox::StandardButton Answer = QMessageBox::No) : FAnswer(Answer) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenModal(); });
        FTimer.start(5);
    }
    TModalAnswer(const TModalAnswer&) = delete;
    TModalAnswer& operator=(const TModalAnswer&) = delete;
    ~TModalAnswer() {
        if (!FHandlers.empty()) {
            ADD_FAILURE() << "the expected modal window did not come up";
        }
    }

    void SetAnswer(QMessageBox::StandardButton Answer) { FAnswer = Answer; }
    const std::vector<TShownBox>& Boxes() const { return FBoxes; }
    void Clear() { FBoxes.clear(); }
    // The texts of the boxes, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const TShownBox& box : FBoxes) {
            texts.append(box.Text);
        }
        return texts;
    }

    // Handler answers the next modal window of type T, once it is up.
    template <typename T>
    void Answer(std::function<void(T&)> Handler) {
        FHandlers.push_back({[](QWidget& Modal) { return qobject_cast<T*>(&Modal) != nullptr; },
                             [handler = std::move(Handler)](QWidget& Modal) {
                                 handler(*qobject_cast<T*>(&Modal));
                             }});
    }

private:
    struct THandler {
        std::function<bool(QWidget&)> Fits;
        std::function<void(QWidget&)> Answer;
    };
    static constexpr int UnansweredMs = 2000;

    void AnswerOpenModal() {
        QWidget* const modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal == FAnswering) {
            return;
        }
        if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
            AnswerBox(*box);
            return;
        }
        if (TakeHandler(*modal)) {
            return;
        }
        CloseUnanswered(*modal);
    }

    void AnswerBox(QMessageBox& Box) {
        FBoxes.push_back({Box.windowTitle(), Box.text(), Box.icon(), Box.standardButtons()});
        QAbstractButton* button = Box.button(FAnswer);
        if (button == nullptr) {
            button = Box.button(QMessageBox::Ok);
        }
        button->click();
    }

    // The first handler for Modal's type runs, once; while it runs, its
    // window counts as answered.
    bool TakeHandler(QWidget& Modal) {
        const auto fitting =
            std::find_if(FHandlers.begin(), FHandlers.end(),
                         [&](const THandler& Handler) { return Handler.Fits(Modal); });
        if (fitting == FHandlers.end()) {
            return false;
        }
        const THandler handler = *fitting;
        FHandlers.erase(fitting);
        FAnswering = &Modal;
        handler.Answer(Modal);
        FAnswering = nullptr;
        return true;
    }

    void CloseUnanswered(QWidget& Modal) {
        if (FUnanswered != &Modal) {
            FUnanswered = &Modal;
            FUnansweredFor.start();
            return;
        }
        if (FUnansweredFor.elapsed() < UnansweredMs) {
            return;
        }
        ADD_FAILURE() << "an unanswered modal window: " << Modal.metaObject()->className();
        Modal.close();
    }

    QMessageBox::StandardButton FAnswer;
    QTimer FTimer;
    std::vector<TShownBox> FBoxes;
    std::vector<THandler> FHandlers;
    QPointer<QWidget> FAnswering;
    QPointer<QWidget> FUnanswered;
    QElapsedTimer FUnansweredFor;
};
