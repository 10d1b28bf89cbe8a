/*
 * Tests the strict parsers at their edges. The largest value of each type is taken and one more is
 * refused. Any sign, blank or stray character makes the whole text fail, except the single
 * optional sign ParseDecimal takes.
 */
#include "platform/text/strict_number.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::text;

TEST(StrictNumber, DigitsAcceptOnlyDigits)
{
    struct Case { const char* text; std::optional<std::uint64_t> want; };
    // 18446744073709551615 is the uint64 maximum. The text one greater overflows and gives nothing
    // rather than a wrapped value.
    const Case cases[] = {
        {"0", 0}, {"007", 7}, {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"", std::nullopt}, {"+1", std::nullopt}, {"-1", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"12)", std::nullopt}, {"1a", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDigits(c.text), c.want) << '"' << c.text << '"';
}

TEST(StrictNumber, DecimalTakesOneSign)
{
    struct Case { const char* text; std::optional<std::int64_t> want; };
    // The int64 minimum is accepted, while the same magnitude without a minus is one above the
    // maximum and refused.
    const Case cases[] = {
        {"-12", -12}, {"+12", 12}, {"0", 0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt}, {"-", std::nullopt}, {"--1", std::nullopt},
        {"1,5", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.want) << '"' << c.text << '"';
}

TEST(StrictNumber, HexTakesBothCases)
{
    struct Case { const char* text; std::optional<std::uint64_t> want; };
    // Sixteen F digits are the uint64 maximum, while seventeen overflow. "0x10" fails on the x, so
    // no prefix is accepted.
    const Case cases[] = {
        {"A0", 0xA0}, {"a0", 0xA0}, {"04", 4}, {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
        {"0x10", std::nullopt}, {"G1", std::nullopt}, {"", std::nullopt}, {"1 2", std::nullopt},
        {"1FFFFFFFFFFFFFFFF", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseHex(c.text), c.want) << '"' << c.text << '"';
}
