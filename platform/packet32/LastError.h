// The text of the latest failure, kept per thread.
#pragma once

#include <string>

void SetPacketError(std::string Text);
