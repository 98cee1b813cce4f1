// Scripted adapters for window tests, and the check that a test left the
// scripted driver library as it found it.
#pragma once

#include "packet32_fake.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// eth0, eth1, ... Count names.
inline std::vector<std::string> AdapterNames(int Count) {
    std::vector<std::string> names;
    names.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        names.push_back("eth" + std::to_string(i));
    }
    return names;
}

// No adapter open, no packet record alive, no call against the library's rules.
inline void ExpectDriverReleased() {
    EXPECT_EQ(packet32_fake::OpenAdapters(), 0);
    EXPECT_EQ(packet32_fake::LivePackets(), 0);
    EXPECT_TRUE(packet32_fake::Misuse().empty());
}
