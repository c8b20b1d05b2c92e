#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A signed duration in 100 ns ticks. Components truncate toward zero, so a negative
// span has all of Days/Hours/Minutes/Seconds/Milliseconds negative (or zero).
class TimeSpan {
  public:
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}

    // Rounded to the nearest tick; saturates just past the length of the calendar.
    static TimeSpan FromSeconds(double seconds);

    constexpr int64_t Ticks() const { return ticks_; }

    double TotalMilliseconds() const { return static_cast<double>(ticks_) / kTicksPerMillisecond; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / kTicksPerMinute; }
    double TotalHours() const { return static_cast<double>(ticks_) / kTicksPerHour; }
    double TotalDays() const { return static_cast<double>(ticks_) / kTicksPerDay; }

    constexpr int Days() const { return static_cast<int>(ticks_ / kTicksPerDay); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    constexpr int Milliseconds() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

  private:
    int64_t ticks_ = 0;
};

// Local wall-clock date and time with no zone attached: 100 ns ticks since
// 0001-01-01T00:00:00 in the proleptic Gregorian calendar, years 1..9999.
// The default value is 0001-01-01T00:00:00.
class DateTime {
  public:
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999

    constexpr DateTime() = default;
    // Out-of-range parts are a programming error: asserted, and MinValue when asserts are off.
    // Use FromParts for anything read from data.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    // Empty when any part is out of range (month 1..12, day within the month, hour 0..23,
    // minute and second 0..59, millisecond 0..999, year 1..9999).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, int millisecond = 0);
    // Clamped to [MinValue, MaxValue].
    static DateTime FromTicks(int64_t ticks);
    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return FromTicks(kMaxTicks); }

    static bool IsLeapYear(int year);
    // 0 when the month is out of range.
    static int DaysInMonth(int year, int month);

    constexpr int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    int DayOfWeek() const;  // 0 = Sunday .. 6 = Saturday
    int DayOfYear() const;  // 1..366
    DateTime Date() const;  // midnight of the same day
    TimeSpan TimeOfDay() const;

    // Fractions are kept to the nearest tick; results past either end clamp to
    // MinValue/MaxValue, and NaN adds nothing.
    DateTime AddMilliseconds(double milliseconds) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddHours(double hours) const;
    DateTime AddDays(double days) const;
    DateTime Add(TimeSpan span) const;

    constexpr auto operator<=>(const DateTime&) const = default;
    TimeSpan operator-(DateTime o) const { return TimeSpan(ticks_ - o.ticks_); }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const {
        // The lowest span has no negation; it reaches past the whole calendar anyway.
        return span.Ticks() == INT64_MIN ? MaxValue() : Add(-span);
    }

    // Accepts "YYYY-MM-DD", "YYYY-MM-DDThh:mm", "YYYY-MM-DDThh:mm:ss" and
    // "YYYY-MM-DDThh:mm:ss.f" with 1 to 3 fraction digits; a space may stand for the 'T'.
    // Anything else, zone suffixes and trailing characters included, is rejected.
    static std::optional<DateTime> ParseIso(std::string_view text);
    // "YYYY-MM-DDThh:mm:ss", plus ".mmm" when the milliseconds are non-zero. Sub-millisecond
    // ticks are not written.
    std::string ToIso() const;

    // These go through the host's time zone (TZ), so DST gaps and overlaps resolve the way
    // the C library's mktime does. Any int64 is accepted; instants past the calendar clamp to
    // MinValue/MaxValue.
    static DateTime FromUnixSecondsLocal(int64_t unixSeconds);
    // Whole seconds; the fraction of the second is dropped.
    int64_t ToUnixSecondsUtc() const;
    // 100 ns ticks since 1601-01-01T00:00:00 UTC, the form the save file keeps. Sub-second
    // ticks survive the round trip; dates before 1601 give negative values.
    int64_t ToFileTimeUtc() const;
    // Takes a UTC file time and returns the matching local time; any int64 is accepted and clamps
    // to MinValue/MaxValue like FromUnixSecondsLocal.
    static DateTime FromFileTimeUtc(int64_t fileTime);

  private:
    int64_t ticks_ = 0;
};

}  // namespace engine
