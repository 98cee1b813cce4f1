// Runs the iproute2 tool, and other tools, without a shell.
#pragma once

#include <string>
#include <vector>

struct TIpResult {
    int Status = -1;    // exit status; -1 when it did not run or was killed
    std::string Output; // standard output and error together
};

// Words: the tool, found on PATH, and its arguments.
TIpResult RunTool(const std::vector<std::string>& Words);

TIpResult Ip(const std::vector<std::string>& Args);

// As Ip, but throws std::runtime_error with the tool's output on failure.
std::string IpOrThrow(const std::vector<std::string>& Args);
