// A test of the main window over the scripted driver library: three
// adapters unless the test says otherwise, and the driver left as found.
#pragma once

#include "FakeAdapters.h"
#include "WindowHarness.h"
#include "packet32_fake.h"

#include <gtest/gtest.h>

class ScriptedWindow : public testing::Test, protected TWindowHarness {
protected:
    void SetUp() override {
        packet32_fake::Reset();
        packet32_fake::SetAdapterNames(AdapterNames(3));
    }
    void TearDown() override {
        Boxes.SetAnswer(QMessageBox::No);
        Close();
        ExpectDriverReleased();
    }
};
