/*
 * Tests the date and time texts. It covers FormatDateTime's pattern letters, the fixed dd/MM/yyyy
 * and hh:nn:ss forms, and the strict readers that refuse any other form or a date that does not
 * exist. It also checks round trips from written text back to DateTime, and LocalDateTime under
 * different TZ settings.
 */
#include "platform/text/date_time_text.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace platform::text;

namespace {

// Day, month, hour, minute and second are single digits and the fraction is 12 ms, so padded and
// unpadded pattern letters give different texts.
const DateTime kMorning{2026, 3, 7, 9, 5, 4, 12};

}  // namespace

TEST(DateTimeText, PatternsOfTheManagers)
{
    struct Case { const char* pattern; const char* want; };
    // Letters ignore case. m or mm means minutes when the letter field before it is h or hh, and
    // month otherwise, so ddhhnnmm ends in the month 03. Single letters drop the leading zero, y
    // gives two year digits, z gives unpadded milliseconds and zzz three digits. Any other
    // character is copied as it stands.
    const Case cases[] = {
        {"dd/MM/yyyy", "07/03/2026"},
        {"dd/MM/yy hh:mm", "07/03/26 09:05"},
        {"dd/MM/yyyy hh:nn", "07/03/2026 09:05"},
        {"hh:mm:ss dd/MM/yyyy", "09:05:04 07/03/2026"},
        {"ddhhnnmm", "07090503"},
        {"ddhhmm", "070905"},
        {"hh:nn:ss", "09:05:04"},
        {"dd/MM", "07/03"},
        {"d/m/y h:n:s.z", "7/3/26 9:5:4.12"},
        {"HH:NN:SS,ZZZ", "09:05:04,012"},
        {"[dd.MM.yyyy]", "[07.03.2026]"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, kMorning), c.want) << c.pattern;
}

TEST(DateTimeText, FixedFormsShowEveryField)
{
    EXPECT_EQ(DateToStr(kMorning), "07/03/2026");
    EXPECT_EQ(TimeToStr(kMorning), "09:05:04");
    EXPECT_EQ(DateTimeToStr(kMorning), "07/03/2026 09:05:04");
    const DateTime midnight{2026, 12, 31, 0, 0, 0, 0};
    EXPECT_EQ(DateTimeToStr(midnight), "31/12/2026 00:00:00");
}

TEST(DateTimeText, StrictReadersRefuseAnythingElse)
{
    using Reader = std::optional<DateTime> (*)(std::string_view);
    struct Case { Reader read; const char* text; std::optional<DateTime> want; };
    // Dates need two-digit day and month, a four-digit year from 0001 and exact '/' separators. 29
    // February needs a Gregorian leap year, so 1900 is refused and 2024 accepted. Times need
    // two-digit hours 00 to 23 and minutes, with optional two-digit seconds, on the date
    // 01/01/0001. StrToDateTime needs exactly one space and a time.
    const Case cases[] = {
        {StrToDate, "07/03/2026", DateTime{2026, 3, 7}},
        {StrToDate, "29/02/2024", DateTime{2024, 2, 29}},
        {StrToDate, "31/12/9999", DateTime{9999, 12, 31}},
        {StrToDate, "29/02/2023", std::nullopt},
        {StrToDate, "29/02/1900", std::nullopt},
        {StrToDate, "31/04/2026", std::nullopt},
        {StrToDate, "00/01/2026", std::nullopt},
        {StrToDate, "07/13/2026", std::nullopt},
        {StrToDate, "01/01/0000", std::nullopt},
        {StrToDate, "7/03/2026", std::nullopt},
        {StrToDate, "07/03/26", std::nullopt},
        {StrToDate, "07-03-2026", std::nullopt},
        {StrToDate, "07/03/2026 ", std::nullopt},
        {StrToDate, "+7/03/2026", std::nullopt},
        {StrToDate, "", std::nullopt},
        {StrToTime, "23:59:59", DateTime{1, 1, 1, 23, 59, 59}},
        {StrToTime, "09:05", DateTime{1, 1, 1, 9, 5, 0}},
        {StrToTime, "24:00:00", std::nullopt},
        {StrToTime, "23:60", std::nullopt},
        {StrToTime, "12:30:60", std::nullopt},
        {StrToTime, "12:30:5", std::nullopt},
        {StrToTime, "12:30:", std::nullopt},
        {StrToTime, "12h30", std::nullopt},
        {StrToDateTime, "07/03/2026 09:05:04", DateTime{2026, 3, 7, 9, 5, 4}},
        {StrToDateTime, "07/03/2026 09:05", DateTime{2026, 3, 7, 9, 5, 0}},
        {StrToDateTime, "07/03/2026", std::nullopt},
        {StrToDateTime, "07/03/2026  09:05", std::nullopt},
        {StrToDateTime, "31/02/2026 09:05", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(c.text), c.want) << c.text;
}

TEST(DateTimeText, WrittenTextsReadBack)
{
    // The years 1 and 9999 are the two ends of the four-digit range. DateToStr drops the time, so
    // the date-only expectation keeps only year, month and day.
    for (const DateTime& v : {DateTime{2024, 2, 29, 23, 59, 59}, DateTime{1, 1, 1}, DateTime{9999, 12, 31, 12}}) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v);
        DateTime dateOnly{v.year, v.month, v.day};
        EXPECT_EQ(StrToDate(DateToStr(v)), dateOnly);
    }
}

TEST(DateTimeText, LocalDateTimeFollowsTheTimeZone)
{
    using namespace std::chrono;
    // 2026-03-07 09:05:04.012 UTC
    const system_clock::time_point moment = sys_days{year{2026} / 3 / 7} + hours{9} + minutes{5}
                                          + seconds{4} + milliseconds{12};
    // The POSIX TZ forms give fixed offsets: "<-03>3" is three hours west of UTC and "<+14>-14"
    // fourteen hours east. The hour moves to 6 and 23 while the date and milliseconds stay.
    struct Case { const char* zone; DateTime want; };
    const Case cases[] = {
        {"UTC0", {2026, 3, 7, 9, 5, 4, 12}},
        {"<-03>3", {2026, 3, 7, 6, 5, 4, 12}},
        {"<+14>-14", {2026, 3, 7, 23, 5, 4, 12}},
    };
    for (const auto& c : cases) {
        testing_support::ScopedEnv zone("TZ", c.zone);
        // tzset makes the C library reread TZ after ScopedEnv changes it. The call after the loop,
        // with each ScopedEnv out of scope, puts later tests back in the process's own zone.
        tzset();
        EXPECT_EQ(LocalDateTime(moment), c.want) << c.zone;
    }
    tzset();
}
