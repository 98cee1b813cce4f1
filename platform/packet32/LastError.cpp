#include "LastError.h"

#include "packet32.h"

#include <utility>

namespace {

// Each thread sees only its own failures: the capture thread's receive errors
// do not overwrite what the main thread's open reported.
thread_local std::string LastError;

} // namespace

void SetPacketError(std::string Text) {
    LastError = std::move(Text);
}

const char* PacketLastError() {
    return LastError.c_str();
}
