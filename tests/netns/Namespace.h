// Moves the calling thread into a named network namespace for the life of
// the object, and back into the one it came from afterwards. Threads started
// meanwhile stay in the named one.
#pragma once

#include <string>

class TEnterNamespace {
public:
    explicit TEnterNamespace(const std::string& Name); // throws std::runtime_error
    TEnterNamespace(const TEnterNamespace&) = delete;
    TEnterNamespace& operator=(const TEnterNamespace&) = delete;
    ~TEnterNamespace();

private:
    int FOriginal = -1;
};

// Writes Value to a file below /proc/sys/net of the calling thread's
// namespace; throws on failure.
void SetNetSysctl(const std::string& Path, const std::string& Value);
