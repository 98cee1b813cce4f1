/*
 * Converts numbers without regard to locale. TextToNumber takes base and sign from the prefix,
 * gathers digits in 64 bits and narrows to 32 only at the end.
 */
#include "Convert.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The value of one digit in Base, or -1 when the character is none.
int DigitValue(char C, int Base) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (Base == 16 && C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (Base == 16 && C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

bool StartsHex(std::string_view Text) {
    if (Text.empty())
        return false;
    if (Text[0] == '$' || Text[0] == 'x' || Text[0] == 'X')
        return true;
    return Text.size() >= 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
}

} // namespace

std::int32_t TextToNumber(std::string_view Text) {
    // For a blank text the search gives npos; min turns that into the whole length, leaving an
    // empty text and the result 0.
    Text.remove_prefix(std::min(Text.find_first_not_of(' '), Text.size()));
    int Base = 10;
    bool Negative = false;
    if (StartsHex(Text)) {
        Base = 16;
        Text.remove_prefix(Text[0] == '0' ? 2 : 1);
    } else if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) {
        Negative = Text[0] == '-';
        Text.remove_prefix(1);
    }

    // Anything above this is out of range whatever the sign; stop growing there.
    constexpr std::int64_t Cap = std::int64_t{1} << 32;
    std::int64_t Value = 0;
    std::size_t Used = 0;
    for (; Used < Text.size(); ++Used) {
        const int Digit = DigitValue(Text[Used], Base);
        if (Digit < 0)
            break;
        // Capping at every digit keeps any length of text from overflowing: even Cap * 16 + 15
        // fits 64 bits.
        Value = std::min(Value * Base + Digit, Cap);
    }
    // "-12" gives -12, but "-12a" gives 12.
    const bool Whole = Used > 0 && Used == Text.size();
    if (Whole && Negative)
        Value = -Value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        Value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string NumberToText(std::int64_t Value) {
    // The longest value has 20 characters, sign included, so to_chars cannot run out of room. It
    // writes no terminating zero; Result.ptr marks the end.
    char Digits[24];
    const auto Result = std::to_chars(std::begin(Digits), std::end(Digits), Value);
    return {Digits, Result.ptr};
}
