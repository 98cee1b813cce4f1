// Tells when one network interface is removed, from the kernel's link
// notices: a capture socket is not always told (its interface may go down
// first, and then be removed without a second word).
#pragma once

class TLinkWatch {
public:
    // Watches the interface with index IfIndex, in this network namespace.
    explicit TLinkWatch(int IfIndex);
    TLinkWatch(const TLinkWatch&) = delete;
    TLinkWatch& operator=(const TLinkWatch&) = delete;
    ~TLinkWatch();

    // To poll for reading; -1 when the kernel gave no notice socket.
    int Fd() const { return FFd; }
    // Reads the notices that wait; true once the interface is gone.
    bool Removed();

private:
    int FIfIndex;
    int FFd = -1;
    bool FRemoved = false;
};
