/*
 * Reads decimal or hexadecimal text by stripping blanks and prefix, gathering digits in 64 bits
 * and clamping to 32 at the end; the way back is plain decimal.
 */
#include "Convert.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The value of one digit in Base, or -1 when the character is none.
int DigitValue(char C, int Base) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (Base == 16 && C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    if (Base == 16 && C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    return -1;
}

bool StartsHex(std::string_view Text) {
    if (Text.empty()) {
        return false;
    }
    if (Text[0] == '$' || Text[0] == 'x' || Text[0] == 'X') {
        return true;
    }
    return Text.size() >= 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
}

} // namespace

std::int32_t TextToNumber(std::string_view Text) {
    // Text that is empty or all spaces gives npos, which min turns into removing everything.
    Text.remove_prefix(std::min(Text.find_first_not_of(' '), Text.size()));
    int base = 10;
    bool negative = false;
    if (StartsHex(Text)) {
        base = 16;
        Text.remove_prefix(Text[0] == '0' ? 2 : 1);
    } else if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) {
        negative = Text[0] == '-';
        Text.remove_prefix(1);
    }

    // Anything above this is out of range whatever the sign; stop growing there.
    constexpr std::int64_t cap = std::int64_t{1} << 32;
    std::int64_t value = 0;
    std::size_t used = 0;
    for (; used < Text.size(); ++used) {
        const int digit = DigitValue(Text[used], base);
        if (digit < 0) {
            break;
        }
        // Capping after each digit keeps the next product far inside 64 bits, however long the
        // text is.
        value = std::min(value * base + digit, cap);
    }
    // The sign counts only when every character was a digit: "-12" gives -12, but "-12a" gives 12.
    const bool whole = used > 0 && used == Text.size();
    if (whole && negative) {
        value = -value;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string NumberToText(std::int64_t Value) {
    // The longest value, the lowest 64-bit number, takes 20 characters with its sign, so to_chars
    // has room.
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), Value);
    return {digits, result.ptr};
}
