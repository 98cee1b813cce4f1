#include "Convert.h"

#include <gtest/gtest.h>

namespace {

TEST(TextToNumber, FollowsTheRuleForEveryKindOfText) {
    const struct {
        const char* Text;
        std::int32_t Value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"74", 74},
        {"-1", -1},
        {"+12", 12},
        {"   3", 3},
        {"3 ", 3},
        {"\t3", 0},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"-2x", 2},
        {"12a", 12},
        {"1.5", 1},
        {"$1F", 31},
        {"$ff", 255},
        {"x10", 16},
        {"X10", 16},
        {"0x7fffffff", 2147483647},
        {"0XaB", 171},
        {"  $10", 16},
        {"$", 0},
        {"0x", 0},
        {"$1G", 1},
        {"-$10", 0},
        {"-0x10", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
        {"-99999999999x", 2147483647},
        {"$FFFFFFFF", 2147483647},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(TextToNumber(testCase.Text), testCase.Value) << '"' << testCase.Text << '"';
    }
}

TEST(NumberToText, WritesPlainDecimal) {
    EXPECT_EQ(NumberToText(0), "0");
    EXPECT_EQ(NumberToText(74), "74");
    EXPECT_EQ(NumberToText(-1), "-1");
    // The smallest value has no positive counterpart in 64 bits, so negating it first would
    // overflow.
    EXPECT_EQ(NumberToText(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(NumberToText(INT64_MAX), "9223372036854775807");
}

} // namespace
