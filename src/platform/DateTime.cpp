#include "platform/DateTime.h"

#include <cassert>
#include <cmath>
#include <ctime>

namespace engine {

namespace {

constexpr int64_t kTicksPerSecond = TimeSpan::kTicksPerSecond;
constexpr int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
// Days from 0001-01-01 to 1970-01-01, and seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysToUnixEpoch = 719'162;
constexpr int64_t kFileTimeToUnixSeconds = 11'644'473'600;

// Howard Hinnant's days_from_civil / civil_from_days, counted from 1970-01-01.
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

struct Civil {
    int year;
    int month;
    int day;
};

constexpr Civil CivilFromDays(int64_t z) {
    z += 719'468;
    const int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const int64_t doe = z - era * 146'097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

static_assert(DaysFromCivil(1, 1, 1) == -kDaysToUnixEpoch);
static_assert(DaysFromCivil(10000, 1, 1) + kDaysToUnixEpoch == DateTime::kMaxTicks / kTicksPerDay + 1);

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Ticks for a civil date and time whose fields may run over (tm_sec == 60, for instance).
int64_t TicksFromFields(int64_t year, int month, int day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t days = DaysFromCivil(year, month, day) + kDaysToUnixEpoch;
    return days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond;
}

int64_t ClampTicks(int64_t ticks) {
    if (ticks < 0) return 0;
    if (ticks > DateTime::kMaxTicks) return DateTime::kMaxTicks;
    return ticks;
}

// Reads exactly n decimal digits.
bool ReadDigits(std::string_view text, size_t pos, size_t n, int& out) {
    if (pos + n > text.size()) return false;
    int value = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

void WriteDigits(std::string& out, int value, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<size_t>(width));
}

// Whole units and the fraction are converted apart so large offsets keep sub-second precision.
// Anything longer than the whole calendar saturates just past it; NaN counts as nothing.
int64_t ScaledTicks(double value, int64_t ticksPerUnit) {
    constexpr int64_t kSaturated = DateTime::kMaxTicks + 1;
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(value);
    const double limit = static_cast<double>(DateTime::kMaxTicks / ticksPerUnit);
    if (whole > limit) return kSaturated;
    if (whole < -limit) return -kSaturated;
    return static_cast<int64_t>(whole) * ticksPerUnit +
           std::llround((value - whole) * static_cast<double>(ticksPerUnit));
}

// The local wall-clock ticks of a Unix second, not yet clamped. Any int64 is accepted. The C library's
// local time reaches far past years 1..9999, but the ticks of such a year overflow 64 bits, so only the
// calendar and a day on either side of it (more than any zone offset) is converted; an instant further
// out gives a value two days past the calendar's end, which a fraction of a second cannot bring back.
int64_t LocalTicksFromUnixSeconds(int64_t unixSeconds) {
    constexpr int64_t kSecondsPerDay = 86'400;
    constexpr int64_t kFirstSecond = -kDaysToUnixEpoch * kSecondsPerDay;  // 0001-01-01T00:00:00Z
    constexpr int64_t kLastSecond = DateTime::kMaxTicks / kTicksPerSecond + kFirstSecond;
    if (unixSeconds < kFirstSecond - kSecondsPerDay) return -2 * kTicksPerDay;
    if (unixSeconds > kLastSecond + kSecondsPerDay) return DateTime::kMaxTicks + 2 * kTicksPerDay;
    const time_t t = static_cast<time_t>(unixSeconds);
    std::tm local{};
    if (static_cast<int64_t>(t) != unixSeconds || localtime_r(&t, &local) == nullptr) {
        // A time_t too narrow for the instant (32-bit platforms): the instant as UTC.
        return (unixSeconds - kFirstSecond) * kTicksPerSecond;
    }
    return TicksFromFields(int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, local.tm_sec);
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    return TimeSpan(ScaledTicks(seconds, kTicksPerSecond));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const std::optional<DateTime> value = FromParts(year, month, day, hour, minute, second, millisecond);
    assert(value.has_value() && "DateTime parts out of range");
    if (value) ticks_ = value->ticks_;
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (year < 1 || year > 9999) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (millisecond < 0 || millisecond > 999) return std::nullopt;
    DateTime result;
    result.ticks_ = TicksFromFields(year, month, day, hour, minute, second) +
                    millisecond * TimeSpan::kTicksPerMillisecond;
    return result;
}

DateTime DateTime::FromTicks(int64_t ticks) {
    DateTime result;
    result.ticks_ = ClampTicks(ticks);
    return result;
}

bool DateTime::IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DateTime::Year() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch).day;
}
int DateTime::Hour() const {
    return TimeOfDay().Hours();
}
int DateTime::Minute() const {
    return TimeOfDay().Minutes();
}
int DateTime::Second() const {
    return TimeOfDay().Seconds();
}
int DateTime::Millisecond() const {
    return TimeOfDay().Milliseconds();
}

// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const {
    return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    const int64_t day = ticks_ / kTicksPerDay - kDaysToUnixEpoch;
    return static_cast<int>(day - DaysFromCivil(CivilFromDays(day).year, 1, 1)) + 1;
}

DateTime DateTime::Date() const {
    return FromTicks(ticks_ - ticks_ % kTicksPerDay);
}

TimeSpan DateTime::TimeOfDay() const {
    return TimeSpan(ticks_ % kTicksPerDay);
}

DateTime DateTime::AddMilliseconds(double ms) const {
    return Add(TimeSpan(ScaledTicks(ms, TimeSpan::kTicksPerMillisecond)));
}
DateTime DateTime::AddSeconds(double seconds) const {
    return Add(TimeSpan(ScaledTicks(seconds, kTicksPerSecond)));
}
DateTime DateTime::AddMinutes(double minutes) const {
    return Add(TimeSpan(ScaledTicks(minutes, TimeSpan::kTicksPerMinute)));
}
DateTime DateTime::AddHours(double hours) const {
    return Add(TimeSpan(ScaledTicks(hours, TimeSpan::kTicksPerHour)));
}
DateTime DateTime::AddDays(double days) const {
    return Add(TimeSpan(ScaledTicks(days, kTicksPerDay)));
}

DateTime DateTime::Add(TimeSpan span) const {
    // A span may be any int64; past the calendar's length it can only clamp.
    const int64_t d = span.Ticks();
    if (d > kMaxTicks) return MaxValue();
    if (d < -kMaxTicks) return MinValue();
    return FromTicks(ticks_ + d);
}

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (!ReadDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
        !ReadDigits(text, 5, 2, month) || text[7] != '-' || !ReadDigits(text, 8, 2, day)) {
        return std::nullopt;
    }
    if (text.size() > 10) {
        if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
        if (text.size() < 16 || !ReadDigits(text, 11, 2, hour) || text[13] != ':' ||
            !ReadDigits(text, 14, 2, minute)) {
            return std::nullopt;
        }
    }
    if (text.size() > 16) {
        if (text.size() < 19 || text[16] != ':' || !ReadDigits(text, 17, 2, second)) return std::nullopt;
    }
    if (text.size() > 19) {
        const size_t digits = text.size() - 20;
        if (text[19] != '.' || digits < 1 || digits > 3 || !ReadDigits(text, 20, digits, ms))
            return std::nullopt;
        for (size_t i = digits; i < 3; ++i) ms *= 10;
    }
    return FromParts(year, month, day, hour, minute, second, ms);
}

std::string DateTime::ToIso() const {
    std::string out;
    out.reserve(23);
    WriteDigits(out, Year(), 4);
    out += '-';
    WriteDigits(out, Month(), 2);
    out += '-';
    WriteDigits(out, Day(), 2);
    out += 'T';
    WriteDigits(out, Hour(), 2);
    out += ':';
    WriteDigits(out, Minute(), 2);
    out += ':';
    WriteDigits(out, Second(), 2);
    if (const int ms = Millisecond(); ms != 0) {
        out += '.';
        WriteDigits(out, ms, 3);
    }
    return out;
}

DateTime DateTime::FromUnixSecondsLocal(int64_t unixSeconds) {
    return FromTicks(LocalTicksFromUnixSeconds(unixSeconds));
}

int64_t DateTime::ToUnixSecondsUtc() const {
    std::tm local{};
    local.tm_year = Year() - 1900;
    local.tm_mon = Month() - 1;
    local.tm_mday = Day();
    local.tm_hour = Hour();
    local.tm_min = Minute();
    local.tm_sec = Second();
    local.tm_isdst = -1;  // let the zone rules decide
    return static_cast<int64_t>(std::mktime(&local));
}

int64_t DateTime::ToFileTimeUtc() const {
    return (ToUnixSecondsUtc() + kFileTimeToUnixSeconds) * kTicksPerSecond + ticks_ % kTicksPerSecond;
}

// Any int64 is accepted: the seconds of a file time are at most 2^63 / 10^7, so the shift to the Unix epoch
// cannot overflow, and the fraction is added before the clamp, so an instant past either end stays there.
DateTime DateTime::FromFileTimeUtc(int64_t fileTime) {
    const int64_t seconds = FloorDiv(fileTime, kTicksPerSecond);
    // The remainder rather than fileTime - seconds * 10^7, whose product overflows near INT64_MIN.
    int64_t subSecond = fileTime % kTicksPerSecond;
    if (subSecond < 0) subSecond += kTicksPerSecond;
    return FromTicks(LocalTicksFromUnixSeconds(seconds - kFileTimeToUnixSeconds) + subSecond);
}

}  // namespace engine
