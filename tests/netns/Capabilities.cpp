#include "Capabilities.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The raw calls change the calling thread only, unlike libc's set*id.
__user_cap_header_struct Header() {
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

TWithoutCapabilities::TWithoutCapabilities() {
    auto header = Header();
    if (syscall(SYS_capget, &header, FSaved) != 0) {
        throw std::runtime_error(std::string("capget: ") + std::strerror(errno));
    }
    // Permitted stays, so that the effective set can be restored.
    __user_cap_data_struct reduced[2] = {FSaved[0], FSaved[1]};
    reduced[0].effective = reduced[1].effective = 0;
    if (syscall(SYS_capset, &header, reduced) != 0) {
        throw std::runtime_error(std::string("capset: ") + std::strerror(errno));
    }
}

TWithoutCapabilities::~TWithoutCapabilities() {
    auto header = Header();
    syscall(SYS_capset, &header, FSaved);
}
