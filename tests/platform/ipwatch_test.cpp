// The IP watch: which interface address counts as the machine's, and when it
// is looked up.
#include "LocalAddress.h"
#include "RunUntil.h"
#include "TestHosts.h"
#include "ipwatchwinshoe.h"

#include <arpa/inet.h>
#include <deque>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Interface {
    int Family;
    const char* Address;
    unsigned Flags;
};

// A getifaddrs-style list over Interfaces, kept alive by the object.
class InterfaceList {
public:
    explicit InterfaceList(const std::vector<Interface>& Interfaces) {
        for (const Interface& i : Interfaces) {
            sockaddr_in& address = FAddresses.emplace_back();
            address.sin_family = static_cast<sa_family_t>(i.Family);
            inet_pton(AF_INET, i.Address, &address.sin_addr);
            ifaddrs& entry = FEntries.emplace_back();
            entry.ifa_flags = i.Flags;
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&address);
        }
        for (size_t i = 0; i + 1 < FEntries.size(); ++i) {
            FEntries[i].ifa_next = &FEntries[i + 1];
        }
    }
    const ifaddrs* Head() const { return FEntries.empty() ? nullptr : &FEntries.front(); }

private:
    std::deque<sockaddr_in> FAddresses;
    std::deque<ifaddrs> FEntries;
};

constexpr unsigned Up = IFF_UP | IFF_RUNNING;

TEST(LocalAddress, TakesTheLastIPv4OfAnUpNonLoopbackInterface) {
    struct Case {
        const char* Name;
        std::vector<Interface> Interfaces;
        std::string Expected;
    };
    const std::vector<Case> cases{
        {"none", {}, ""},
        {"loopback only", {{AF_INET, "127.0.0.1", Up | IFF_LOOPBACK}}, ""},
        {"one", {{AF_INET, "127.0.0.1", Up | IFF_LOOPBACK}, {AF_INET, "10.1.2.3", Up}}, "10.1.2.3"},
        {"the last of two",
         {{AF_INET, "10.1.2.3", Up}, {AF_INET, "192.168.0.7", Up}},
         "192.168.0.7"},
        {"down skipped", {{AF_INET, "10.1.2.3", Up}, {AF_INET, "172.16.0.1", 0}}, "10.1.2.3"},
        {"other families skipped",
         {{AF_INET, "10.0.0.200", Up}, {AF_INET6, "0.0.0.0", Up}, {AF_PACKET, "0.0.0.0", Up}},
         "10.0.0.200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastUpIPv4(InterfaceList(c.Interfaces).Head()), c.Expected) << c.Name;
    }
}

// The second entry would win if it had its address. With a null ifa_addr it must be passed over
// before its family is read, leaving the first entry's 10.9.8.7.
TEST(LocalAddress, AnEntryWithoutAddressIsSkipped) {
    InterfaceList list({{AF_INET, "10.9.8.7", Up}, {AF_INET, "10.0.0.1", Up}});
    const_cast<ifaddrs*>(list.Head())->ifa_next->ifa_addr = nullptr;
    EXPECT_EQ(LastUpIPv4(list.Head()), "10.9.8.7");
}

// The watch on the test's own network, entered by the test's thread, on
// which the watch's timer runs.
class IPWatch : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: gives a namespace of its own an address";
        }
        Network.emplace();
    }

    std::optional<TOwnNetwork> Network;
};

TEST_F(IPWatch, IsEmptyUntilItsFirstLookUpOneIntervalAfterCreation) {
    Network->AddAddress("192.0.2.7");
    TWinshoeIPWatch watch;
    EXPECT_EQ(watch.WatchInterval(), 1000);
    EXPECT_EQ(watch.CurrentIP(), "");
    RunUntil([] { return false; }, 500);
    EXPECT_EQ(watch.CurrentIP(), "");
    EXPECT_TRUE(RunUntil([&] { return watch.CurrentIP() == "192.0.2.7"; }, 5000));
}

TEST_F(IPWatch, EveryLookUpTakesTheAddressTheMachineHasThen) {
    TWinshoeIPWatch watch;
    Network->AddAddress("192.0.2.7");
    ASSERT_TRUE(RunUntil([&] { return watch.CurrentIP() == "192.0.2.7"; }, 5000));
    Network->RemoveAddress("192.0.2.7");
    Network->AddAddress("198.51.100.20");
    EXPECT_TRUE(RunUntil([&] { return watch.CurrentIP() == "198.51.100.20"; }, 5000));
    // A link that is down counts for nothing: no address at all.
    Network->SetLinkUp(false);
    EXPECT_TRUE(RunUntil([&] { return watch.CurrentIP().empty(); }, 5000));
}

} // namespace
