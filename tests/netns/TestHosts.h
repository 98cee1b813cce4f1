// Test hosts for real capture: two network namespaces of this process's own,
// joined by a veth pair. The capture end sits in one, the injector's end in
// the other; neither has an address or a route, so nothing leaves the pair.
#pragma once

#include "Frames.h"
#include "Namespace.h"

#include <string>

// One named network namespace, removed when the object goes.
class TNetns {
public:
    explicit TNetns(std::string Name); // throws std::runtime_error
    TNetns(const TNetns&) = delete;
    TNetns& operator=(const TNetns&) = delete;
    ~TNetns();

    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

// A network namespace of the test's own that the calling thread enters for
// the life of the object, so that the machine's addresses, as that thread
// sees them, are the ones the test gives it: none at first. They go on one
// end of a veth pair there, which is up and sends nothing.
class TOwnNetwork {
public:
    TOwnNetwork(); // throws std::runtime_error

    const std::string& Name() const { return FNamespace.Name(); }
    void AddAddress(const std::string& Address) const;
    void RemoveAddress(const std::string& Address) const;
    void SetLinkUp(bool Up) const;

private:
    explicit TOwnNetwork(const std::string& Tag);

    TNetns FNamespace;
    TEnterNamespace FInside;
    std::string FLink;
};

class TTestHosts {
public:
    // The capture end has frames::LocalMac, the injector's end frames::PeerMac;
    // both carry jumbo frames. Throws std::runtime_error.
    TTestHosts();

    const std::string& CaptureNamespace() const { return FCapture.Name(); }
    const std::string& InjectNamespace() const { return FInject.Name(); }
    const std::string& CaptureLink() const { return FCaptureLink; }
    const std::string& InjectLink() const { return FInjectLink; }

    // Removes the pair, as when an adapter disappears during a capture.
    void DeleteLink();

    // Renames the capture end while it is up.
    void RenameCaptureLink(const std::string& NewName);

    // The promiscuity count of Link in the capture namespace (by default the
    // capture end), as the kernel reports it.
    int CapturePromiscuity() const { return Promiscuity(FCaptureLink); }
    int Promiscuity(const std::string& Link) const;

private:
    // Unique among this process's hosts; the namespaces carry the pid.
    explicit TTestHosts(const std::string& Tag);

    TNetns FCapture;
    TNetns FInject;
    std::string FCaptureLink;
    std::string FInjectLink;
};
