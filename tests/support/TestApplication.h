// One QApplication for a whole test program, made before the first test and
// destroyed after the last, before the leak check. Include it in one source
// file of the test executable.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

class TestApplication : public ::testing::Environment {
public:
    void SetUp() override { FApp = std::make_unique<QApplication>(FArgc, FArgv); }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FArg0[8] = "test";
    char* FArgv[2] = {FArg0, nullptr};
    std::unique_ptr<QApplication> FApp;
};

inline const auto* const TestApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new TestApplication);
