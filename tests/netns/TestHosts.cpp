#include "TestHosts.h"

#include "Ip.h"
#include "Namespace.h"

#include <atomic>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace {

// Process 4321 gets "4321n0", then "4321n1". Link names may have 15 characters: the prefix "snc"
// and a seven-digit pid leave four digits for the counter.
std::string NextTag() {
    static std::atomic<int> count{0};
    return std::to_string(getpid()) + "n" + std::to_string(count++);
}

std::string MacText(const frames::Mac& Mac) {
    // Six pairs of digits, five colons and the closing zero make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", Mac[0], Mac[1], Mac[2],
                  Mac[3], Mac[4], Mac[5]);
    return text;
}

// No IPv6 in the namespace: otherwise the kernel sends its own neighbour
// discovery frames into the pair and the tests see frames they did not send.
void SilenceIPv6(const std::string& Namespace) {
    const TEnterNamespace inside(Namespace);
    // "default" applies to interfaces made later, "all" to those already there.
    SetNetSysctl("ipv6/conf/default/disable_ipv6", "1");
    SetNetSysctl("ipv6/conf/all/disable_ipv6", "1");
}

} // namespace

TNetns::TNetns(std::string Name) : FName(std::move(Name)) {
    IpOrThrow({"netns", "add", FName});
}

TNetns::~TNetns() {
    // Ip and not IpOrThrow, since a destructor must not throw.
    Ip({"netns", "delete", FName});
}

// Delegates so that one tag goes into the four names.
TTestHosts::TTestHosts() : TTestHosts(NextTag()) {}

TTestHosts::TTestHosts(const std::string& Tag)
    : FCapture("snf" + Tag + "c"), FInject("snf" + Tag + "i"), FCaptureLink("snc" + Tag),
      FInjectLink("sni" + Tag) {
    SilenceIPv6(FCapture.Name());
    SilenceIPv6(FInject.Name());
    IpOrThrow({"link",
               "add",
               "name",
               FCaptureLink,
               "address",
               MacText(frames::LocalMac),
               "mtu",
               "9000",
               "netns",
               FCapture.Name(),
               "type",
               "veth",
               "peer",
               "name",
               FInjectLink,
               "address",
               MacText(frames::PeerMac),
               "mtu",
               "9000",
               "netns",
               FInject.Name()});
    IpOrThrow({"-n", FCapture.Name(), "link", "set", FCaptureLink, "up"});
    IpOrThrow({"-n", FInject.Name(), "link", "set", FInjectLink, "up"});
}

TOwnNetwork::TOwnNetwork() : TOwnNetwork(NextTag()) {}

TOwnNetwork::TOwnNetwork(const std::string& Tag)
    : FNamespace("snf" + Tag + "o"), FInside(FNamespace.Name()), FLink("sno" + Tag) {
    IpOrThrow({"-n", Name(), "link", "add", FLink, "type", "veth", "peer", "name", FLink + "p"});
    SetLinkUp(true);
}

void TOwnNetwork::AddAddress(const std::string& Address) const {
    IpOrThrow({"-n", Name(), "addr", "add", Address + "/32", "dev", FLink});
}

void TOwnNetwork::RemoveAddress(const std::string& Address) const {
    IpOrThrow({"-n", Name(), "addr", "del", Address + "/32", "dev", FLink});
}

void TOwnNetwork::SetLinkUp(bool Up) const {
    IpOrThrow({"-n", Name(), "link", "set", FLink, Up ? "up" : "down"});
}

void TTestHosts::DeleteLink() {
    // Deleting one end of a veth pair removes the other as well.
    IpOrThrow({"-n", FCapture.Name(), "link", "delete", FCaptureLink});
}

void TTestHosts::RenameCaptureLink(const std::string& NewName) {
    IpOrThrow({"-n", FCapture.Name(), "link", "set", "dev", FCaptureLink, "name", NewName});
    FCaptureLink = NewName;
}

int TTestHosts::Promiscuity(const std::string& Link) const {
    const std::string shown = IpOrThrow({"-n", FCapture.Name(), "-d", "link", "show", "dev", Link});
    std::smatch match;
    if (!std::regex_search(shown, match, std::regex("promiscuity ([0-9]+)"))) {
        throw std::runtime_error("no promiscuity in: " + shown);
    }
    return std::stoi(match[1]);
}
