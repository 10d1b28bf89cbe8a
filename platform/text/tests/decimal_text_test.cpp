/*
 * Tests the decimal-comma number texts. It covers FloatToStr's shortest form and exponent limits,
 * FormatFixed's rounding, and StrToFloat's strict reading that refuses the point. It also checks
 * round trips, and that these texts and the date and time texts stay the same whatever the process
 * locale.
 */
#include "platform/text/decimal_text.h"
#include "platform/text/date_time_text.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace platform::text;
using testing_support::ScopedEnv;
using testing_support::TempDir;

TEST(DecimalText, FloatToStrWritesTheShortestCommaText)
{
    struct Case { double value; const char* want; };
    // 0.1 + 0.2 gives "0,3" because at most 15 significant digits are written, which hides the
    // binary error in the last digits. 0.0001 is the smallest magnitude still written without an
    // exponent, and 1e15 the first written with one.
    const Case cases[] = {
        {1234.5, "1234,5"}, {2, "2"}, {0.1, "0,1"}, {-0.5, "-0,5"}, {1.31, "1,31"},
        {12345678.9, "12345678,9"}, {123456789012345.0, "123456789012345"},
        {0.0001, "0,0001"}, {1e15, "1E15"}, {1.5e-5, "1,5E-5"}, {-2.5e20, "-2,5E20"},
        {0.1 + 0.2, "0,3"}, {0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.want) << c.want;
}

TEST(DecimalText, FormatFixedRoundsHalfAwayFromZero)
{
    struct Case { double value; int decimals; const char* want; };
    // Rounding works on the shortest decimal text, not the binary value. 2.675 and -1.005 are
    // stored just below their halves, yet they give "2,68" and "-1,01", and 9.995 carries into
    // "10,00". A result that rounds to zero loses its minus sign, as with -0.001 and -0.0.
    const Case cases[] = {
        {3.14159, 2, "3,14"}, {2, 3, "2,000"}, {5.499, 3, "5,499"}, {0.125, 2, "0,13"},
        {2.675, 2, "2,68"}, {-1.005, 2, "-1,01"}, {9.995, 2, "10,00"}, {99.5, 0, "100"},
        {0.5, 0, "1"}, {0.4, 0, "0"}, {-0.001, 2, "0,00"}, {-0.0, 1, "0,0"},
        {1234567.891, 2, "1234567,89"}, {1e20, 1, "100000000000000000000,0"},
        {1e-7, 3, "0,000"}, {7, -1, "7"}, {0.05, 1, "0,1"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.want) << c.want;
}

TEST(DecimalText, StrToFloatTakesTheCommaAndRefusesThePoint)
{
    struct Case { const char* text; std::optional<double> want; };
    // A comma may stand first or last but not alone. A point, a blank, a second comma, an exponent
    // without digits, a hexadecimal prefix, a doubled sign and an out-of-range exponent are each
    // refused.
    const Case cases[] = {
        {"1234,5", 1234.5}, {"-0,5", -0.5}, {"+2", 2}, {"5,", 5}, {",5", 0.5},
        {"00012345,67", 12345.67}, {"1E15", 1e15}, {"1,5E-5", 1.5e-5}, {"2e+3", 2000},
        {"1.5", std::nullopt}, {"1.234,5", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"", std::nullopt}, {",", std::nullopt}, {"-", std::nullopt},
        {"1E", std::nullopt}, {"E5", std::nullopt}, {"1,2,3", std::nullopt},
        {"NAN", std::nullopt}, {"INF", std::nullopt}, {"1E999", std::nullopt},
        {"--1", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToFloat(c.text), c.want) << '"' << c.text << '"';
}

TEST(DecimalText, TextsOfFifteenDigitsReadBackExactly)
{
    // Every value here has at most 15 significant digits, so the written text holds all of them
    // and reads back as the same double.
    for (double v : {0.0, 1.31, -7.25, 12345678.9, 1e15, 1.5e-5, 99999999.99, 123456789012345.0})
        EXPECT_EQ(StrToFloat(FloatToStr(v)), v) << v;
    for (double v : {0.5, 1234.25, -9.75})
        EXPECT_EQ(StrToFloat(FormatFixed(v, 2)), v) << v;
}

// The process locale decides printf's and strtod's decimal point; these
// texts must not move with it. A fresh machine has no locale with a decimal
// comma, so the test builds one (localedef, from the "locales" definitions).
TEST(DecimalText, TextsDoNotDependOnTheProcessLocale)
{
    const TempDir locales;
    // localedef writes the compiled locale into the temporary folder, and LOCPATH points setlocale
    // there, so no system-wide locale install is needed.
    const std::string build = "localedef -i pt_BR -f UTF-8 '" + locales.file("pt_BR.UTF-8") + "' 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    const ScopedEnv path("LOCPATH", locales.path());

    // The locale name is copied into a string before any change, since setlocale's returned text
    // may be overwritten by the next call. It is restored at the end so later tests run under the
    // same locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"pt_BR.UTF-8", "C"}) {
        ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
        EXPECT_EQ(FloatToStr(1234.5), "1234,5") << name;
        EXPECT_EQ(FormatFixed(1234.567, 2), "1234,57") << name;
        EXPECT_EQ(StrToFloat("1234,5"), 1234.5) << name;
        EXPECT_EQ(StrToFloat("1234.5"), std::nullopt) << name;
        const DateTime when{2026, 3, 7, 9, 5, 4, 0};
        EXPECT_EQ(DateTimeToStr(when), "07/03/2026 09:05:04") << name;
        EXPECT_EQ(StrToDateTime("07/03/2026 09:05:04"), when) << name;
    }
    std::setlocale(LC_ALL, saved.c_str());
}
