/*
 * Tests the 1-based substring helpers at every boundary. The int64 extremes check that index and
 * count are clamped before any arithmetic, so neither huge nor negative positions overflow or read
 * outside the text.
 */
#include "platform/text/substring.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::text;

TEST(Substring, CopyNeverReadsPastTheText)
{
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case { const char* s; std::int64_t index, count; const char* want; };
    // An index below 1 moves to 1 without shortening the count, so index 0 or -5 with count 2
    // still gives two characters. A count reaching past the end stops after ")".
    const Case cases[] = {
        {"(A01234)", 2, 3, "A01"},
        {"(A01234)", 1, 8, "(A01234)"},
        {"(A01234)", 7, 5, "4)"},
        {"(A01234)", 8, 1, ")"},
        {"(A01234)", 9, 1, ""},
        {"(A01234)", 0, 2, "(A"},
        {"(A01234)", -5, 2, "(A"},
        {"(A01234)", 3, 0, ""},
        {"(A01234)", 3, -1, ""},
        {"(A01234)", 2, kMax, "A01234)"},
        {"(A01234)", kMax, kMax, ""},
        {"(A01234)", kMin, 1, "("},
        {"", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Copy(c.s, c.index, c.count), c.want) << c.s << " " << c.index << " " << c.count;
}

TEST(Substring, CharAtAnswersNothingOutOfRange)
{
    struct Case { std::int64_t index; std::optional<char> want; };
    // Index 4 is the last byte of the four-byte text, and 5 is the first past it.
    const Case cases[] = {{1, '('}, {3, '1'}, {4, ')'}, {0, std::nullopt}, {5, std::nullopt},
                          {-1, std::nullopt}, {std::numeric_limits<std::int64_t>::max(), std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(CharAt("(A1)", c.index), c.want) << c.index;
    EXPECT_EQ(CharAt("", 1), std::nullopt);
}

TEST(Substring, PosIsOneBasedAndZeroWhenAbsent)
{
    struct Case { const char* sub; const char* s; std::size_t want; };
    // Only the first occurrence counts, so "A1" in "(A1)(A1)" is at 2. An empty sub gives 0, not
    // 1, and a sub longer than s never matches.
    const Case cases[] = {
        {"(", "(A1)", 1}, {")", "(A1)", 4}, {"A1", "(A1)(A1)", 2}, {"x", "(A1)", 0},
        {"", "(A1)", 0}, {"(A1)(", "(A1)", 0}, {"a", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pos(c.sub, c.s), c.want) << c.sub << " in " << c.s;
}
