// Takes the calling thread's effective capabilities away for the life of the
// object, as for a user who may not capture, and gives them back afterwards.
#pragma once

#include <linux/capability.h>

class TWithoutCapabilities {
public:
    TWithoutCapabilities(); // throws std::runtime_error
    TWithoutCapabilities(const TWithoutCapabilities&) = delete;
    TWithoutCapabilities& operator=(const TWithoutCapabilities&) = delete;
    ~TWithoutCapabilities();

private:
    __user_cap_data_struct FSaved[2]{};
};
