// What a shell command prints, its errors included: the tests read other
// programs' verdicts (readers, the print queue) from it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

inline std::string CommandOutput(const std::string& Command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((Command + " 2>&1").c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    std::size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, got);
    }
    return out;
}
