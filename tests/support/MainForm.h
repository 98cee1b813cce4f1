// The main window of a test, made and set as the program's one form, and
// destroyed and unset again when it goes.
#pragma once

#include "Unit1.h"

#include <QString>
#include <memory>

class TMainForm {
public:
    TMainForm() = default;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    ~TMainForm() { reset(); }

    // Any earlier form goes first, as only one can be the program's.
    TForm1& Create(const QString& ProgramDir) {
        reset();
        FForm = std::make_unique<TForm1>(ProgramDir);
        Form1 = FForm.get();
        return *FForm;
    }
    void reset() {
        FForm.reset();
        Form1 = nullptr;
    }

    TForm1* get() const { return FForm.get(); }
    TForm1* operator->() const { return FForm.get(); }
    TForm1& operator*() const { return *FForm; }
    explicit operator bool() const { return FForm != nullptr; }

private:
    std::unique_ptr<TForm1> FForm;
};
