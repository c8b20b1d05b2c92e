#include "platform/CharConv.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <version>

namespace engine {

namespace portable {
namespace {

template <class F>
struct Traits;

template <>
struct Traits<double> {
    static constexpr int kMaxDigits = 17;
    static double Parse(const char* text) { return std::strtod(text, nullptr); }
};

// Read back with strtof: strtod and a cast would round twice.
template <>
struct Traits<float> {
    static constexpr int kMaxDigits = 9;
    static float Parse(const char* text) { return std::strtof(text, nullptr); }
};

// The longest text: a double's smallest subnormal in fixed notation is "0." and 323 zeros before its
// digits; the largest is 309 digits.
constexpr int kLongest = 400;

// The significant digits d1 d2 ... dn of d1.d2...dn × 10^exponent.
struct Decimal {
    char digits[24];
    int count;
    int exponent;
};

// The digits and exponent of snprintf's "%e" text, trailing zeros and all.
Decimal ReadScientific(const char* text) {
    Decimal d{};
    for (const char* p = text; *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    d.exponent = std::atoi(std::strchr(text, 'e') + 1);
    return d;
}

Decimal Trimmed(Decimal d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// d plus one in its last digit (trailing zeros dropped).
Decimal NextUp(Decimal d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) return Decimal{{'1'}, 1, d.exponent + 1};
    ++d.digits[i];
    d.count = i + 1;
    return Trimmed(d);
}

void WriteScientific(const Decimal& d, char* out) {
    std::snprintf(out, kLongest, "%c.%.*se%d", d.digits[0], d.count - 1, d.digits + 1, d.exponent);
}

// The digits of this precision nearest to magnitude (finite, above zero) that read back to it, if any.
// The correctly rounded ones are the nearest; only just above a power of two, where the values below are
// twice as close as those above, can they miss while the next ones up read back.
template <class F>
bool DigitsOfPrecision(F magnitude, int precision, Decimal& digits) {
    char text[kLongest];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(magnitude));
    const F back = Traits<F>::Parse(text);
    const Decimal nearest = ReadScientific(text);
    if (back == magnitude || precision == Traits<F>::kMaxDigits) {
        digits = Trimmed(nearest);
        return true;
    }
    if (back > magnitude) return false;
    const Decimal up = NextUp(nearest);
    WriteScientific(up, text);
    if (Traits<F>::Parse(text) != magnitude) return false;
    digits = up;
    return true;
}

// The fewest digits that read back, and of those the nearest, as the standard asks. Digits that read back
// at one precision also do at every longer one, so the precision is found by halving.
template <class F>
Decimal Shortest(F magnitude) {
    Decimal best{};
    int low = 1;
    int high = Traits<F>::kMaxDigits;
    DigitsOfPrecision(magnitude, high, best);
    while (low < high) {
        const int middle = (low + high) / 2;
        if (DigitsOfPrecision(magnitude, middle, best))
            high = middle;
        else
            low = middle + 1;
    }
    return best;
}

size_t FixedLength(const Decimal& d) {
    if (d.exponent >= d.count - 1) return static_cast<size_t>(d.exponent) + 1;
    if (d.exponent >= 0) return static_cast<size_t>(d.count) + 1;
    return static_cast<size_t>(d.count + 1 - d.exponent);
}

size_t ScientificLength(const Decimal& d) {
    const int exponent = std::abs(d.exponent);
    return static_cast<size_t>(d.count + (d.count > 1 ? 1 : 0) + 2 + (exponent >= 100 ? 3 : 2));
}

// A whole number is printed whole, every digit of it exact: past 2^53 (2^24 for a float) the shortest
// digits padded with zeros would be another number, and the standard picks the nearest text of a length.
template <class F>
int WriteFixed(F magnitude, const Decimal& d, char* out) {
    if (d.exponent >= d.count - 1)
        return std::snprintf(out, kLongest, "%.0f", static_cast<double>(magnitude));
    char* p = out;
    if (d.exponent >= 0) {
        p = std::copy_n(d.digits, d.exponent + 1, p);
        *p++ = '.';
        p = std::copy(d.digits + d.exponent + 1, d.digits + d.count, p);
    } else {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -d.exponent - 1, '0');
        p = std::copy_n(d.digits, d.count, p);
    }
    return static_cast<int>(p - out);
}

int WriteScientificText(const Decimal& d, char* out) {
    const char sign = d.exponent < 0 ? '-' : '+';
    return std::snprintf(out, kLongest, "%c%s%.*se%c%02d", d.digits[0], d.count > 1 ? "." : "", d.count - 1,
                         d.digits + 1, sign, std::abs(d.exponent));
}

std::to_chars_result Copy(const char* text, size_t length, char* first, char* last) {
    if (length > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

enum class Layout { kShortest, kFixed, kScientific };

template <class F>
std::to_chars_result Write(char* first, char* last, F value, Layout layout) {
    char text[kLongest + 1];
    const bool negative = std::signbit(value);
    char* out = text;
    if (negative) *out++ = '-';
    const F magnitude = std::fabs(value);
    if (std::isnan(value) || std::isinf(value)) {
        std::strcpy(out, std::isnan(value) ? "nan" : "inf");
        return Copy(text, std::strlen(text), first, last);
    }
    if (magnitude == F(0)) {
        std::strcpy(out, layout == Layout::kScientific ? "0e+00" : "0");
        return Copy(text, std::strlen(text), first, last);
    }
    const Decimal d = Shortest(magnitude);
    const bool fixed =
        layout == Layout::kFixed || (layout == Layout::kShortest && FixedLength(d) <= ScientificLength(d));
    const int length = fixed ? WriteFixed(magnitude, d, out) : WriteScientificText(d, out);
    return Copy(text, static_cast<size_t>(length + (out - text)), first, last);
}

template <class F>
std::to_chars_result WriteInFormat(char* first, char* last, F value, std::chars_format format) {
    if (format == std::chars_format::fixed) return Write(first, last, value, Layout::kFixed);
    if (format == std::chars_format::scientific) return Write(first, last, value, Layout::kScientific);
    return {first, std::errc::invalid_argument};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether [p, last) starts with word (lower case) in any case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word != '\0'; ++p, ++word)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

template <class F>
std::from_chars_result Read(const char* first, const char* last, F& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // "nan(chars)" names a payload, which is dropped.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || IsLetter(*q) || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = std::copysign(std::numeric_limits<F>::quiet_NaN(), negative ? F(-1) : F(1));
        return {p, std::errc()};
    }
    int digits = 0;
    bool nonzero = false;
    for (; p != last && IsDigit(*p); ++p, ++digits) nonzero |= *p != '0';
    if (p != last && *p == '.')
        for (++p; p != last && IsDigit(*p); ++p, ++digits) nonzero |= *p != '0';
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    // strtod wants a terminated string, and would take spaces, "+" and hex: it gets only what matched.
    const std::string text(first, p);
    const int savedErrno = errno;
    const F parsed = Traits<F>::Parse(text.c_str());
    errno = savedErrno;
    if (std::isinf(parsed) || (parsed == F(0) && nonzero)) return {p, std::errc::result_out_of_range};
    value = parsed;
    return {p, std::errc()};
}

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
    return Write(first, last, value, Layout::kShortest);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    return Write(first, last, value, Layout::kShortest);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
    return WriteInFormat(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    return WriteInFormat(first, last, value, format);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}

}  // namespace portable

namespace {

#if defined(__cpp_lib_to_chars) && !defined(PIMOLY_PORTABLE_CHARCONV)
template <class... Args>
std::to_chars_result ChosenToChars(Args... args) {
    return std::to_chars(args...);
}

template <class F>
std::from_chars_result ChosenFromChars(const char* first, const char* last, F& value) {
    return std::from_chars(first, last, value);
}
#else
template <class... Args>
std::to_chars_result ChosenToChars(Args... args) {
    return portable::ToChars(args...);
}

template <class F>
std::from_chars_result ChosenFromChars(const char* first, const char* last, F& value) {
    return portable::FromChars(first, last, value);
}
#endif

}  // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
    return ChosenToChars(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    return ChosenToChars(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format) {
    return ChosenToChars(first, last, value, format);
}

std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format) {
    return ChosenToChars(first, last, value, format);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return ChosenFromChars(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return ChosenFromChars(first, last, value);
}

}  // namespace engine
