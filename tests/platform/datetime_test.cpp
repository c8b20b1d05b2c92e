/*
 * Checks a calendar date held as a count of 100 ns ticks from 0001-01-01 to the end of year 9999.
 * The tests start with building dates from parts and reading the parts back, and move on to adding
 * and subtracting spans and to ISO text in both directions. The last group converts to and from
 * Unix seconds and file times, which depend on the time zone of the process, so a fixture sets the
 * zone and restores it afterwards. Results past either end of the calendar are expected to clamp
 * to it.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace engine {

// Readable failure messages.
inline void PrintTo(const DateTime& d, std::ostream* os) {
    *os << d.ToIso() << " (" << d.Ticks() << " ticks)";
}

namespace {

// The fields stand in the order of the DateTime constructor and FromParts, so a table row reads
// like a call.
struct Parts {
    int year, month, day, hour, minute, second, ms;
};

// Goes through the constructor, which has no way to report a bad field as FromParts does, so the
// tables pass it valid parts.
DateTime Make(const Parts& p) {
    return DateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.ms);
}

// Uses the non-fatal checks, so one run reports all the fields that differ. Ticks below a
// millisecond are not compared.
void ExpectParts(const DateTime& d, const Parts& p) {
    EXPECT_EQ(d.Year(), p.year);
    EXPECT_EQ(d.Month(), p.month);
    EXPECT_EQ(d.Day(), p.day);
    EXPECT_EQ(d.Hour(), p.hour);
    EXPECT_EQ(d.Minute(), p.minute);
    EXPECT_EQ(d.Second(), p.second);
    EXPECT_EQ(d.Millisecond(), p.ms);
}

TEST(DateTimeTest, FromPartsValidatesEveryField) {
    struct Case {
        Parts parts;
        bool valid;
    };
    const Case cases[] = {
        {{2024, 2, 29, 0, 0, 0, 0}, true},   // divisible by 4
        {{2023, 2, 29, 0, 0, 0, 0}, false},  //
        {{1900, 2, 29, 0, 0, 0, 0}, false},  // century, not divisible by 400
        {{2000, 2, 29, 0, 0, 0, 0}, true},   // divisible by 400
        {{2026, 2, 30, 0, 0, 0, 0}, false},      {{2026, 4, 31, 0, 0, 0, 0}, false},
        {{2026, 12, 31, 23, 59, 59, 999}, true}, {{2026, 0, 1, 0, 0, 0, 0}, false},
        {{2026, 13, 1, 0, 0, 0, 0}, false},      {{2026, 1, 0, 0, 0, 0, 0}, false},
        {{1, 1, 1, 0, 0, 0, 0}, true},           {{0, 12, 31, 0, 0, 0, 0}, false},
        {{9999, 12, 31, 0, 0, 0, 0}, true},      {{10000, 1, 1, 0, 0, 0, 0}, false},
        {{2026, 1, 1, 24, 0, 0, 0}, false},      {{2026, 1, 1, -1, 0, 0, 0}, false},
        {{2026, 1, 1, 0, 60, 0, 0}, false},      {{2026, 1, 1, 0, 0, 60, 0}, false},
        {{2026, 1, 1, 0, 0, 0, 1000}, false},    {{2026, 1, 1, 0, 0, 0, -1}, false},
    };
    for (const Case& c : cases) {
        const Parts& p = c.parts;
        SCOPED_TRACE(testing::Message() << p.year << "-" << p.month << "-" << p.day << " " << p.hour << ":"
                                        << p.minute << ":" << p.second << "." << p.ms);
        const std::optional<DateTime> d =
            DateTime::FromParts(p.year, p.month, p.day, p.hour, p.minute, p.second, p.ms);
        // Stops at the first case whose validity is wrong. Past this point d has a value exactly
        // when the case is a valid one.
        ASSERT_EQ(d.has_value(), c.valid);
        if (d) ExpectParts(*d, p);
    }
}

TEST(DateTimeTest, TicksMatchTheEpochs) {
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    // 719,162 days lie between year 1 and 1970, and each has 864,000,000,000 ticks.
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621'355'968'000'000'000);
    EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630'822'816'000'000'000);
    // A millisecond is 10,000 ticks, so the last one of the calendar starts 9,999 ticks before the
    // final tick.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks(), DateTime::kMaxTicks - 9'999);
    // The last instant is 999.9999 ms into its second. The field has to truncate to 999, since
    // rounding would give 1000.
    ExpectParts(DateTime::MaxValue(), {9999, 12, 31, 23, 59, 59, 999});
}

// Walks every day of the calendar with a plain day counter and checks the date arithmetic
// agrees everywhere, not just at hand-picked dates.
TEST(DateTimeTest, EveryDayMatchesASimpleCalendarWalk) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 1, month = 1, day = 1, dayOfYear = 1;
    int weekday = 1;  // 0001-01-01 was a Monday
    // Dividing the last tick by a day's ticks gives the index of the last day, hence the inclusive
    // bound. The loop covers 3,652,059 days.
    for (int64_t n = 0; n <= DateTime::kMaxTicks / TimeSpan::kTicksPerDay; ++n) {
        // An hour in the middle of the day shows that the time part does not leak into the date,
        // and gives the Hour check something other than zero to find.
        const DateTime d = DateTime::FromTicks(n * TimeSpan::kTicksPerDay + TimeSpan::kTicksPerHour * 13);
        // One combined test with a FAIL, which leaves the function, reports the first bad day
        // alone. Separate expectations could repeat the same error for millions of days.
        if (d.Year() != year || d.Month() != month || d.Day() != day || d.DayOfYear() != dayOfYear ||
            d.DayOfWeek() != weekday || d.Hour() != 13) {
            FAIL() << "day " << n << ": got " << d.ToIso() << " (day of year " << d.DayOfYear()
                   << ", weekday " << d.DayOfWeek() << "), want " << year << "-" << month << "-" << day;
        }
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int monthDays = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
        weekday = (weekday + 1) % 7;
        ++dayOfYear;
        // The counters move on after the check, so they describe the next day. After 28 February
        // 2023 the day becomes 29, exceeds 28, and wraps to 1 March.
        if (++day > monthDays) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
                dayOfYear = 1;
            }
        }
    }
    // The step after 31 December 9999 rolls the year over, which proves that the loop reached the
    // last day and did not stop short.
    EXPECT_EQ(year, 10000);
}

// Weekdays count from 0 for Sunday to 6 for Saturday, and days of the year from 1. For 2024-02-29
// that is 31 + 29 = 60.
TEST(DateTimeTest, DayOfWeekAndDayOfYearForKnownDates) {
    struct Case {
        int year, month, day, dayOfWeek, dayOfYear;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1},         // Monday
        {1970, 1, 1, 4, 1},      // Thursday
        {2000, 1, 1, 6, 1},      // Saturday
        {2024, 2, 29, 4, 60},    // Thursday
        {2024, 12, 31, 2, 366},  // Tuesday, leap year
        {2023, 12, 31, 0, 365},  // Sunday
        {2026, 12, 22, 2, 356},  // Tuesday
        {2026, 12, 25, 5, 359},  // Friday
    };
    for (const Case& c : cases) {
        // The last second of the day is used because a calculation that rounds up would already
        // show the next day.
        const DateTime d(c.year, c.month, c.day, 23, 59, 59);
        SCOPED_TRACE(d.ToIso());
        EXPECT_EQ(d.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(d.DayOfYear(), c.dayOfYear);
    }
}

TEST(DateTimeTest, DateIsMidnightOfTheSameDay) {
    EXPECT_EQ(DateTime(2026, 12, 22, 19, 30, 15, 250).Date(), DateTime(2026, 12, 22));
    EXPECT_EQ(DateTime(2026, 12, 22).Date(), DateTime(2026, 12, 22));
    EXPECT_EQ(DateTime(2026, 12, 22, 19, 30).TimeOfDay().TotalMinutes(), 19 * 60 + 30);
}

TEST(DateTimeTest, AddCrossesDayMonthAndYearBoundaries) {
    struct Case {
        Parts start;
        double seconds;
        Parts expected;
    };
    // The rows pair a leap year with a common year at the end of February, and step backwards as
    // well as forwards. The last row adds 3,650 days: 2028 and 2032 each take up one more day, so
    // the result is 30 December 2035 and not 1 January 2036.
    const Case cases[] = {
        {{2026, 3, 14, 23, 59, 59, 0}, 1, {2026, 3, 15, 0, 0, 0, 0}},
        {{2026, 4, 30, 23, 0, 0, 0}, 3600, {2026, 5, 1, 0, 0, 0, 0}},
        {{2026, 12, 31, 23, 59, 59, 500}, 0.5, {2027, 1, 1, 0, 0, 0, 0}},
        {{2024, 2, 28, 23, 59, 30, 0}, 45, {2024, 2, 29, 0, 0, 15, 0}},
        {{2023, 2, 28, 23, 59, 30, 0}, 45, {2023, 3, 1, 0, 0, 15, 0}},
        {{2027, 1, 1, 0, 0, 0, 0}, -0.25, {2026, 12, 31, 23, 59, 59, 750}},
        {{2024, 3, 1, 0, 0, 0, 0}, -86400, {2024, 2, 29, 0, 0, 0, 0}},
        {{2026, 1, 1, 0, 0, 0, 0}, 365.0 * 86400 * 10, {2035, 12, 30, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Make(c.start).ToIso() + " + " + std::to_string(c.seconds));
        ExpectParts(Make(c.start).AddSeconds(c.seconds), c.expected);
    }
    const DateTime noon(2026, 6, 15, 12, 0, 0);
    // Fractions of a day count: 36 hours after noon on the 15th is midnight at the start of the
    // 17th.
    EXPECT_EQ(noon.AddDays(1.5), DateTime(2026, 6, 17));
    EXPECT_EQ(noon.AddHours(-36), DateTime(2026, 6, 14));
    EXPECT_EQ(noon.AddMinutes(90), DateTime(2026, 6, 15, 13, 30));
    EXPECT_EQ(noon.AddMilliseconds(1500), DateTime(2026, 6, 15, 12, 0, 1, 500));
}

TEST(DateTimeTest, AddKeepsSubSecondPrecisionAndClampsAtTheEnds) {
    const DateTime d(2026, 6, 15);
    // A ten-thousandth of a second is 1,000 ticks, so the offset must not be rounded to whole
    // milliseconds.
    EXPECT_EQ(d.AddSeconds(1e-4).Ticks() - d.Ticks(), 1'000);
    // A large offset must not swallow the fraction.
    EXPECT_EQ(d.AddSeconds(1e9 + 0.25).Ticks() - d.Ticks(), 10'000'000'002'500'000);
    // Ten million days are 8.64e18 ticks, which still fits in an int64_t, but adding the ticks of
    // d exceeds its range. The clamp therefore cannot rely on looking at a plain sum afterwards.
    EXPECT_EQ(d.AddDays(1e7), DateTime::MaxValue());
    EXPECT_EQ(d.AddDays(-1e7), DateTime::MinValue());
    // This offset is far beyond int64_t, and converting such a double to an integer is undefined
    // in C++. The range has to be checked while the value is still a double.
    EXPECT_EQ(d.AddSeconds(1e300), DateTime::MaxValue());
    // NaN fails every ordered comparison, so range checks alone can let it through. The rule is
    // that it leaves the date unchanged.
    EXPECT_EQ(d.AddSeconds(std::nan("")), d);
    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    // Spans of any size, the one without a negation included.
    EXPECT_EQ(d + TimeSpan(INT64_MAX), DateTime::MaxValue());
    EXPECT_EQ(d + TimeSpan(INT64_MIN), DateTime::MinValue());
    EXPECT_EQ(d - TimeSpan(INT64_MIN), DateTime::MaxValue());
    EXPECT_EQ(d - TimeSpan(INT64_MAX), DateTime::MinValue());
}

TEST(DateTimeTest, DifferenceComponentsTruncateTowardZero) {
    const DateTime a(2026, 12, 22, 19, 30, 0);
    // The gap is 86,400 + 7,200 + 180 + 4.5 = 93,784.5 seconds, the number behind the totals
    // below.
    const DateTime b = a.AddDays(1).AddHours(2).AddMinutes(3).AddSeconds(4.5);
    const TimeSpan forward = b - a;
    const TimeSpan backward = a - b;
    EXPECT_EQ(forward.Days(), 1);
    EXPECT_EQ(forward.Hours(), 2);
    EXPECT_EQ(forward.Minutes(), 3);
    EXPECT_EQ(forward.Seconds(), 4);
    EXPECT_EQ(forward.Milliseconds(), 500);
    // Each component of a negative span carries the sign itself. Flooring would give -2 days here
    // with positive hours to make up for it.
    EXPECT_EQ(backward.Days(), -1);
    EXPECT_EQ(backward.Hours(), -2);
    EXPECT_EQ(backward.Minutes(), -3);
    EXPECT_EQ(backward.Seconds(), -4);
    EXPECT_EQ(backward.Milliseconds(), -500);
    EXPECT_DOUBLE_EQ(backward.TotalSeconds(), -93784.5);
    EXPECT_DOUBLE_EQ(backward.TotalMinutes(), -93784.5 / 60);
    EXPECT_DOUBLE_EQ(backward.TotalHours(), -93784.5 / 3600);
    EXPECT_DOUBLE_EQ(backward.TotalDays(), -93784.5 / 86400);
    // Less than a day back is zero days, not minus one.
    EXPECT_EQ((a - a.AddHours(23)).Days(), 0);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    // Adding a difference back restores the date to the tick, so these compare exactly, unlike the
    // totals in double.
    EXPECT_EQ(a + forward, b);
    EXPECT_EQ(b - forward, a);
}

TEST(DateTimeTest, ParseIsoAcceptsTheLocalForms) {
    struct Case {
        const char* text;
        Parts expected;
    };
    // One to three fraction digits are read as a decimal fraction and not as a count: ".2" is 200
    // ms, ".25" is 250 and ".007" is 7. Seconds may be left out, as may the whole time, which then
    // means midnight.
    const Case cases[] = {
        {"2026-12-22T19:30:00", {2026, 12, 22, 19, 30, 0, 0}},
        {"2026-12-22T19:30", {2026, 12, 22, 19, 30, 0, 0}},
        {"2026-12-22 19:30:00", {2026, 12, 22, 19, 30, 0, 0}},
        {"2026-12-22T19:30:00.250", {2026, 12, 22, 19, 30, 0, 250}},
        {"2026-12-22T19:30:00.25", {2026, 12, 22, 19, 30, 0, 250}},
        {"2026-12-22T19:30:00.2", {2026, 12, 22, 19, 30, 0, 200}},
        {"2026-12-22T19:30:00.007", {2026, 12, 22, 19, 30, 0, 7}},
        {"2026-12-22", {2026, 12, 22, 0, 0, 0, 0}},
        {"2024-02-29T23:59:59.999", {2024, 2, 29, 23, 59, 59, 999}},
        {"0001-01-01", {1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTime> d = DateTime::ParseIso(c.text);
        ASSERT_TRUE(d.has_value());
        ExpectParts(*d, c.expected);
    }
}

TEST(DateTimeTest, ParseIsoRejectsEverythingElse) {
    // Fields have fixed widths and the whole text must be used up, so cut-off forms, spaces at the
    // ends and signs all fail. Zone suffixes are refused because the result is a local time, and a
    // fraction needs seconds before it. The last rows are well formed but name a date or time that
    // does not exist; 24:00 and second 60 count among those.
    const char* const cases[] = {
        "",
        "2026",
        "2026-12",
        "2026-12-22T",
        "2026-12-22T19",
        "2026-12-22T19:3",
        "2026-12-22T19:30:",
        "2026-12-22T19:30:0",
        "2026-12-22T19:30:00.",
        "2026-12-22T19:30:00.2500",
        "2026-12-22T19:30.5",
        "2026-12-22T19:30:00Z",
        "2026-12-22T19:30:00+01:00",
        "2026-12-22x",
        "2026-12-22 ",
        " 2026-12-22",
        "2026-12-22t19:30",
        "2026-12-22_19:30",
        "2026/12/22",
        "2026-1-22",
        "26-12-22",
        "+2026-12-22",
        "2026-12-2a",
        "2026-12--1",
        "0000-01-01",
        "2026-13-01",
        "2026-00-10",
        "2026-02-30",
        "2023-02-29",
        "2026-12-32",
        "2026-12-22T24:00",
        "2026-12-22T19:60",
        "2026-12-22T19:30:60",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(DateTime::ParseIso(text).has_value()) << '"' << text << '"';
    }
    // A view that stops before trailing bytes must not read them.
    EXPECT_TRUE(DateTime::ParseIso(std::string_view("2026-12-22T19:30:00Z", 19)).has_value());
}

TEST(DateTimeTest, ToIsoWritesMillisecondsOnlyWhenPresentAndParsesBack) {
    struct Case {
        Parts parts;
        const char* text;
    };
    // Fields are padded with zeros, and the fraction has three digits when it is there: 7 ms is
    // written ".007", since ".7" would read back as 700.
    const Case cases[] = {
        {{2026, 12, 22, 19, 30, 0, 0}, "2026-12-22T19:30:00"},
        {{2026, 12, 22, 19, 30, 0, 250}, "2026-12-22T19:30:00.250"},
        {{2026, 12, 22, 9, 5, 3, 7}, "2026-12-22T09:05:03.007"},
        {{1, 1, 1, 0, 0, 0, 0}, "0001-01-01T00:00:00"},
        {{9999, 12, 31, 23, 59, 59, 999}, "9999-12-31T23:59:59.999"},
    };
    for (const Case& c : cases) {
        const DateTime d = Make(c.parts);
        EXPECT_EQ(d.ToIso(), c.text);
        EXPECT_EQ(DateTime::ParseIso(d.ToIso()), d) << c.text;
    }
}

// Pins the process time zone for a test and puts the old one back.
class TimeZoneTest : public testing::Test {
  protected:
    // The text is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    TimeZoneTest() {
        if (const char* old = std::getenv("TZ")) saved_ = old;
    }
    ~TimeZoneTest() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            // A variable that was not set is removed again and not set to an empty string, which
            // the C library can treat differently.
            unsetenv("TZ");
        }
        // The C library keeps its own copy of the zone, and tzset makes it read the variable
        // again. Without it, later tests could still run in the old zone.
        tzset();
    }

    // Changes the zone of the whole process, so nothing else may be converting times on another
    // thread meanwhile.
    static void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(TimeZoneTest, UtcConversionsHitKnownValues) {
    UseZone("UTC");
    const DateTime newYear(2026, 1, 1);
    // (1767225600 s Unix + 11644473600 s from 1601 to 1970) * 10^7.
    constexpr int64_t kNewYearFileTime = 134'116'992'000'000'000;
    EXPECT_EQ(newYear.ToUnixSecondsUtc(), 1'767'225'600);
    EXPECT_EQ(newYear.ToFileTimeUtc(), kNewYearFileTime);
    EXPECT_EQ(DateTime::FromFileTimeUtc(kNewYearFileTime), newYear);
    EXPECT_EQ(DateTime::FromUnixSecondsLocal(1'767'225'600), newYear);
    // Negative seconds lie before 1970, and -1 is the last second of 1969.
    EXPECT_EQ(DateTime::FromUnixSecondsLocal(-1), DateTime(1969, 12, 31, 23, 59, 59));
    EXPECT_EQ(DateTime::FromFileTimeUtc(0), DateTime(1601, 1, 1));
    // One tick before the file time epoch must borrow from the second before it. Division that
    // truncates toward zero would get this wrong.
    EXPECT_EQ(DateTime::FromFileTimeUtc(-1), DateTime(1601, 1, 1) - TimeSpan(1));
    // Sub-second ticks are carried through, not rounded to the second.
    EXPECT_EQ(newYear.AddMilliseconds(250).ToFileTimeUtc(), kNewYearFileTime + 2'500'000);
    // Whole seconds drop the fraction, so 999 ms does not round up to the next second.
    EXPECT_EQ(newYear.AddMilliseconds(999).ToUnixSecondsUtc(), 1'767'225'600);
}

TEST_F(TimeZoneTest, ConversionsApplyTheZoneAndDaylightSaving) {
    // Central Europe without tzdata: UTC+1, UTC+2 from the last Sunday of March to the last of October.
    UseZone("CET-1CEST,M3.5.0,M10.5.0/3");
    const DateTime winter(2026, 1, 15, 8, 0, 0);
    const DateTime summer(2026, 7, 1, 12, 34, 56, 789);
    EXPECT_EQ(winter.ToUnixSecondsUtc(), 1'768'460'400);  // 07:00 UTC
    EXPECT_EQ(summer.ToUnixSecondsUtc(), 1'782'902'096);  // 10:34:56 UTC
    EXPECT_EQ(DateTime::FromUnixSecondsLocal(1'768'460'400), winter);
    // The last date is the day on which summer time ends. Noon is well clear of the hour that
    // occurs twice that night, for which a local time alone would not name a single instant.
    for (const DateTime& d :
         {winter, summer, DateTime(1999, 12, 31, 23, 59, 59, 999), DateTime(2026, 10, 25, 12)}) {
        SCOPED_TRACE(d.ToIso());
        // File times keep the milliseconds, so 789 ms and 999 ms come back exactly. Unix seconds
        // would lose them.
        EXPECT_EQ(DateTime::FromFileTimeUtc(d.ToFileTimeUtc()), d);
    }
    // The file time is absolute: read back in another zone it shows that zone's wall clock.
    const int64_t summerFileTime = summer.ToFileTimeUtc();
    UseZone("UTC");
    EXPECT_EQ(DateTime::FromFileTimeUtc(summerFileTime), summer.AddHours(-2));
}

TEST_F(TimeZoneTest, ConversionsTakeAnyInt64AndClampToTheCalendar) {
    const DateTime min = DateTime::MinValue();
    const DateTime max = DateTime::MaxValue();
    // The calendar's ends as UTC instants, whatever the zone.
    constexpr int64_t kFirstUnixSecond = -62'135'596'800;  // 0001-01-01T00:00:00Z
    constexpr int64_t kLastUnixSecond = 253'402'300'799;   // 9999-12-31T23:59:59Z
    constexpr int64_t kFirstFileTime = (kFirstUnixSecond + 11'644'473'600) * 10'000'000;
    // In a POSIX zone string the sign is the reverse of the usual one: "XST-14" is 14 hours ahead
    // of UTC.
    for (const char* zone : {"UTC", "XST-14", "YST12"}) {  // UTC, UTC+14, UTC-12
        SCOPED_TRACE(zone);
        UseZone(zone);
        // The near misses lie two days outside the calendar, more than a zone offset of up to 14
        // hours can bring back inside, so the same results hold in all three zones.
        const struct {
            int64_t fileTime;
            DateTime expected;
        } fileTimes[] = {
            {INT64_MAX, max},
            {INT64_MIN, min},
            {kFirstFileTime - 2 * TimeSpan::kTicksPerDay, min},
            {(kLastUnixSecond + 2 * 86'400 + 11'644'473'600) * 10'000'000, max},
        };
        for (const auto& c : fileTimes)
            EXPECT_EQ(DateTime::FromFileTimeUtc(c.fileTime), c.expected) << c.fileTime;
        // A day and a second beyond each end is again more than the largest offset used here. The
        // INT64 extremes would overflow if they were scaled to ticks before being checked.
        const struct {
            int64_t unixSeconds;
            DateTime expected;
        } unixTimes[] = {
            {INT64_MAX, max},
            {INT64_MIN, min},
            {kFirstUnixSecond - 86'400 - 1, min},
            {kLastUnixSecond + 86'400 + 1, max},
        };
        for (const auto& c : unixTimes)
            EXPECT_EQ(DateTime::FromUnixSecondsLocal(c.unixSeconds), c.expected) << c.unixSeconds;
        // The calendar's own ends survive the trip through a file time in every zone, and the instants
        // just past them clamp.
        EXPECT_EQ(DateTime::FromFileTimeUtc(min.ToFileTimeUtc()), min);
        // At UTC-12 the local end of the calendar is an instant in year 10000 UTC, and at UTC+14
        // its start lies before year 1 UTC. The conversion must clamp the local result and not the
        // UTC instant, or these trips would be hours off.
        EXPECT_EQ(DateTime::FromFileTimeUtc(max.ToFileTimeUtc()), max);
        EXPECT_EQ(DateTime::FromFileTimeUtc(min.ToFileTimeUtc() - 1), min);
        EXPECT_EQ(DateTime::FromFileTimeUtc(max.ToFileTimeUtc() + 1), max);
    }
    // With no offset the local ends are the UTC instants themselves, so they can be compared with
    // the constants.
    UseZone("UTC");
    EXPECT_EQ(min.ToFileTimeUtc(), kFirstFileTime);
    // 999.9999 ms is 9,999,999 ticks, which takes the last instant back to 23:59:59 exactly.
    EXPECT_EQ(DateTime::FromUnixSecondsLocal(kLastUnixSecond), max.AddMilliseconds(-999.9999));
}

}  // namespace
}  // namespace engine
