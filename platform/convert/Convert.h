// Text to number and number to text, as the window reads and writes its stored numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Never fails. After leading spaces: an optional "-" or "+" and decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X" (no sign then). A text that is
// wholly such a number yields it; any other text yields the digits read before the
// first misfit, without the sign, or 0 when there are none. A number beyond the
// signed 32-bit range yields the nearest end of that range.
std::int32_t TextToNumber(std::string_view Text);

// Plain decimal: "-" only for negative values, no leading zeros, blanks or separators.
std::string NumberToText(std::int64_t Value);
