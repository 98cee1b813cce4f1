// The main window for the export, print and preview commands: a form over
// the scripted driver with rows added to its packet list directly, and a way
// to answer the modal windows that the commands open, from inside their
// modal loops, as a user would.
#pragma once

#include "Unit1.h"
#include "WindowTestMain.h"
#include "packet32_fake.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class ExportWindow : public testing::Test {
protected:
    void SetUp() override {
        packet32_fake::Reset();
        packet32_fake::SetAdapterNames({"eth0"});
        form = std::make_unique<TForm1>(dir.path());
        Form1 = form.get();
        form->show();
        // A modal window that nobody answers would hang the test: close it.
        QObject::connect(&strayModals, &QTimer::timeout, [this] {
            QWidget* const Modal = QApplication::activeModalWidget();
            if (Modal != nullptr && Modal == lastModal) {
                ADD_FAILURE() << "an unanswered modal window: " << Modal->metaObject()->className();
                Modal->close();
            }
            lastModal = Modal;
        });
        strayModals.start(2000);
    }
    void TearDown() override {
        strayModals.stop();
        form.reset();
        Form1 = nullptr;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    // A packet row: the empty caption, then the given cells.
    void AddRow(const std::vector<std::string>& Cells) {
        form->listview1->AddItem();
        for (const std::string& Cell : Cells)
            form->listview1->AddSubItem(Cell);
    }

    QString Path(const QString& Name) const { return dir.filePath(Name); }

    QTemporaryDir dir;
    std::unique_ptr<TForm1> form;
    QTimer strayModals;
    QWidget* lastModal = nullptr;
};

// Runs Answer on the next modal window of type T once it is up. A modal window
// of another kind that stays up is closed with a failure, so no test hangs.
template <typename T>
void AnswerModal(std::function<void(T&)> Answer, int TriesLeft = 300) {
    QTimer::singleShot(10, [Answer = std::move(Answer), TriesLeft]() mutable {
        QWidget* const Modal = QApplication::activeModalWidget();
        if (T* const Wanted = qobject_cast<T*>(Modal)) {
            Answer(*Wanted);
            return;
        }
        if (TriesLeft > 0) {
            AnswerModal<T>(std::move(Answer), TriesLeft - 1);
            return;
        }
        ADD_FAILURE() << "the expected modal window did not come up";
        if (Modal != nullptr)
            Modal->close();
    });
}

// The text of the error box that comes up, after OK was clicked.
inline std::shared_ptr<QString> AnswerErrorBox() {
    auto Text = std::make_shared<QString>(QStringLiteral("no error box"));
    AnswerModal<QMessageBox>([Text](QMessageBox& Box) {
        *Text = Box.text();
        EXPECT_EQ(Box.icon(), QMessageBox::Critical);
        EXPECT_EQ(Box.windowTitle(), QCoreApplication::applicationName());
        Box.button(QMessageBox::Ok)->click();
    });
    return Text;
}
