// A test that captures for real: it makes its own test hosts and runs in the
// capture namespace, so the adapter listing shows only the capture end.
#pragma once

#include "Injector.h"
#include "Namespace.h"
#include "TestHosts.h"

#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

class CaptureFixture : public ::testing::Test {
protected:
    // Entered on the test's own thread before it starts any other, so that
    // the capture threads it starts live there too.
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: makes network namespaces and captures on them";
        }
        Hosts.emplace();
        Inside.emplace(Hosts->CaptureNamespace());
        Injector.emplace(*Hosts);
    }

    void TearDown() override {
        Injector.reset();
        Inside.reset();
        Hosts.reset();
    }

    std::optional<TTestHosts> Hosts;
    std::optional<TEnterNamespace> Inside;
    std::optional<TInjector> Injector;
};
