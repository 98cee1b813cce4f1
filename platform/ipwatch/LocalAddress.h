// The machine's current IPv4 address, read from its interfaces.
#pragma once

#include <string>

struct ifaddrs;

// The last IPv4 address of an up, non-loopback interface in List, in dotted
// decimal; empty when there is none.
std::string LastUpIPv4(const ifaddrs* List);

// LastUpIPv4 over the machine's interfaces now; empty when they cannot be
// read. Never asks a name server.
std::string LookUpLocalIPv4();
