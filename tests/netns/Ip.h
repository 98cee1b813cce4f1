// Runs the iproute2 tool, without a shell.
#pragma once

#include <string>
#include <vector>

struct TIpResult {
    int Status = -1;    // exit status; -1 when it did not run or was killed
    std::string Output; // standard output and error together
};

TIpResult Ip(const std::vector<std::string>& Args);

// As Ip, but throws std::runtime_error with the tool's output on failure.
std::string IpOrThrow(const std::vector<std::string>& Args);
