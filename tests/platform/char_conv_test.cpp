// The C-library fallback for floating-point to_chars / from_chars against the standard library's, which
// is what the web build's text has to match.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/CharConv.h"

namespace engine {
namespace {

// Compares the portable and the public number conversions with the standard library's, for both
// float and double. Difference does the work for a single value: it writes the value in three
// formats, retries in a buffer that is too short, reads the text back and returns a description of
// the first disagreement, or an empty string. Three tests feed it chosen values, bare exponents
// and random bit patterns. The last test goes the other way and reads texts, many of them
// malformed, checking the error, the stopping point and the value left behind.
constexpr int kBuffer = 512;

template <class F>
using Bits = std::conditional_t<sizeof(F) == 8, uint64_t, uint32_t>;

template <class F>
std::string Describe(F value) {
    char text[64];
    // %a is exact, and widening a float to double loses nothing, but the bits shown are those of F
    // itself: 1.0f gives 0x1p+0 (bits 3f800000).
    std::snprintf(text, sizeof text, "%a (bits %llx)", static_cast<double>(value),
                  static_cast<unsigned long long>(std::bit_cast<Bits<F>>(value)));
    return text;
}

std::string FormatName(std::optional<std::chars_format> format) {
    if (!format) return "shortest";
    return *format == std::chars_format::fixed ? "fixed" : "scientific";
}

// Where the fallback (or the public functions) and the standard library differ on value, or "" when they
// agree: the text in each format, a buffer one character short, and reading the text back.
template <class F>
std::string Difference(F value) {
    // nullopt stands for the overload without a format, which picks the shorter of the fixed and
    // scientific forms.
    const std::optional<std::chars_format> formats[] = {std::nullopt, std::chars_format::fixed,
                                                        std::chars_format::scientific};
    for (const auto format : formats) {
        const std::string where = " for " + Describe(value) + " (" + FormatName(format) + ")";
        // Fixed form needs the most room: D::lowest() is a minus sign and 309 digits, and
        // D::denorm_min() is "0." and 324 decimals, so both fit in 512.
        char expected[kBuffer];
        const auto want = format ? std::to_chars(expected, expected + kBuffer, value, *format)
                                 : std::to_chars(expected, expected + kBuffer, value);
        const std::string wanted(expected, want.ptr);
        for (const bool fallback : {true, false}) {
            const auto write = [&](char* first, char* last) {
                if (fallback)
                    return format ? portable::ToChars(first, last, value, *format)
                                  : portable::ToChars(first, last, value);
                return format ? ToChars(first, last, value, *format) : ToChars(first, last, value);
            };
            char actual[kBuffer];
            const auto got = write(actual, actual + kBuffer);
            if (got.ec != want.ec || std::string(actual, got.ptr) != wanted)
                return "\"" + std::string(actual, got.ptr) + "\" instead of \"" + wanted + "\"" + where;
            // The text is never empty, so this end cannot fall before the buffer; for "0" it
            // leaves a buffer of no characters. A failed write has to report value_too_large and
            // return the end it was given, as the standard's to_chars does.
            char* const shortEnd = actual + wanted.size() - 1;
            const auto cut = write(actual, shortEnd);
            if (cut.ec != std::errc::value_too_large || cut.ptr != shortEnd)
                return "no value_too_large one character short" + where;
        }
        // Both start equal because a failed read leaves its target alone, so two matching failures
        // also compare equal.
        F standard = 0;
        F ours = 0;
        const auto read = std::from_chars(expected, want.ptr, standard);
        const auto back = portable::FromChars(expected, want.ptr, ours);
        if (back.ec != read.ec || back.ptr != read.ptr ||
            std::bit_cast<Bits<F>>(ours) != std::bit_cast<Bits<F>>(standard))
            return "reading \"" + wanted + "\" back gives " + Describe(ours) + where;
    }
    return "";
}

TEST(CharConv, TrickyValuesWriteAndReadBackAsTheStandardLibraryDoes) {
    using D = std::numeric_limits<double>;
    // 123456789012345678901: fixed is shorter and shows every digit; 10000: fixed and scientific as long;
    // 2.2250738585072009e-308: the largest subnormal.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.5,
                              0.1,
                              1e-5,
                              1e15,
                              1e16,
                              1e21,
                              1e23,
                              123456789.0,
                              123456789012345678901.0,
                              10000.0,
                              100000.0,
                              1.5e-7,
                              0.30000000000000004,
                              D::denorm_min(),
                              2.2250738585072009e-308,
                              D::min(),
                              D::max(),
                              D::lowest(),
                              D::infinity(),
                              -D::infinity(),
                              D::quiet_NaN(),
                              -D::quiet_NaN()};
    for (const double value : doubles) EXPECT_EQ(Difference(value), "");
    using F = std::numeric_limits<float>;
    // 16777216 is 2^24, from where floats lie 2 apart, and 16777218 is its next neighbour. 1e-45f
    // rounds to the smallest subnormal and 1.1754942e-38f to the largest.
    const float floats[] = {0.0f,        -0.0f,         1.0f,           0.1f,           0.3f,
                            1e-5f,       1.5e-7f,       1e10f,          100000.0f,      16777216.0f,
                            16777218.0f, 3.4028235e38f, 1e-45f,         1.1754942e-38f, F::min(),
                            F::lowest(), F::infinity(), -F::infinity(), F::quiet_NaN(), -F::quiet_NaN()};
    for (const float value : floats) EXPECT_EQ(Difference(value), "");
}

// Just above a power of two the values below are twice as close as those above, so the correctly rounded
// digits of some length can miss while the next ones up read back.
TEST(CharConv, PowersOfTwoKeepTheirShortestDigits) {
    // Fills the exponent field and leaves sign and fraction zero: 0 gives 0.0, 1 the smallest
    // normal, 1023 gives 1.0 and 2047 infinity. The float loop does the same above its 23 fraction
    // bits, with 127 for 1.0f.
    for (uint64_t exponent = 0; exponent < 2048; ++exponent)
        EXPECT_EQ(Difference(std::bit_cast<double>(exponent << 52)), "");
    for (uint32_t exponent = 0; exponent < 256; ++exponent)
        EXPECT_EQ(Difference(std::bit_cast<float>(exponent << 23)), "");
}

TEST(CharConv, RandomBitPatternsWriteAndReadBackAsTheStandardLibraryDoes) {
    constexpr int kSamples = 200000;
    std::mt19937_64 random(20240611);
    int mismatches = 0;
    std::string first;
    // Counts the mismatches and keeps the first, so that a broad failure gives one readable
    // message instead of thousands.
    const auto check = [&](const std::string& difference) {
        if (difference.empty()) return;
        if (mismatches++ == 0) first = difference;
    };
    for (int i = 0; i < kSamples; ++i) {
        // Random bits spread evenly over the exponents, unlike random numbers from a range, so
        // very large, very small and NaN values all turn up. The fixed seed repeats the same
        // sequence on each run.
        const uint64_t bits = random();
        check(Difference(std::bit_cast<double>(bits)));
        check(Difference(std::bit_cast<float>(static_cast<uint32_t>(bits >> 32))));
    }
    EXPECT_EQ(mismatches, 0) << "first: " << first;
}

TEST(CharConv, ReadingStopsAndFailsWhereTheStandardLibraryDoes) {
    struct Case {
        std::string_view text;
        std::errc error;  // for a double
        int used;
    };
    const std::errc ok{};
    const std::errc invalid = std::errc::invalid_argument;
    const std::errc range = std::errc::result_out_of_range;
    // strtod would accept "+1", " 1" and all of "0x10", but from_chars refuses the first two and
    // reads just the "0" of the third. An incomplete tail is left unread: "1e" uses 1 character,
    // "infinit" 3 and "nan(q1" 3. Out-of-range text is still consumed whole, 5 characters for
    // "1e400", while "0e-400" is simply zero.
    const Case cases[] = {
        {"", invalid, 0},     {"+1", invalid, 0}, {" 1", invalid, 0},  {"-", invalid, 0},
        {".", invalid, 0},    {"0x10", ok, 1},    {"1e", ok, 1},       {"1e+", ok, 1},
        {"1.5abc", ok, 3},    {".5", ok, 2},      {"inf", ok, 3},      {"-INF", ok, 4},
        {"infinity", ok, 8},  {"infinit", ok, 3}, {"nan", ok, 3},      {"-NaN", ok, 4},
        {"nan(q1)", ok, 7},   {"nan(q1", ok, 3},  {"1e400", range, 5}, {"-1e400", range, 6},
        {"1e-400", range, 6}, {"1e-310", ok, 6},  {"0e-400", ok, 6},   {"1e39", ok, 4},
    };
    for (const Case& c : cases) {
        const char* first = c.text.data();
        const char* last = first + c.text.size();
        // No text in the table reads as 42, so finding it afterwards proves that nothing was
        // stored.
        double value = 42.0;
        const auto got = portable::FromChars(first, last, value);
        EXPECT_EQ(got.ec, c.error) << c.text;
        EXPECT_EQ(got.ptr - first, c.used) << c.text;
        if (c.error != ok) {
            EXPECT_EQ(value, 42.0) << c.text << ": left as it was";
        }
        double standard = 42.0;
        std::from_chars(first, last, standard);
        EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(standard)) << c.text;
        // A float runs out of range sooner ("1e39", "1e-310").
        float single = 42.0f;
        float singleStandard = 42.0f;
        const auto singleGot = portable::FromChars(first, last, single);
        const auto singleWant = std::from_chars(first, last, singleStandard);
        EXPECT_EQ(singleGot.ec, singleWant.ec) << c.text << " as a float";
        EXPECT_EQ(singleGot.ptr, singleWant.ptr) << c.text << " as a float";
        EXPECT_EQ(std::bit_cast<uint32_t>(single), std::bit_cast<uint32_t>(singleStandard)) << c.text;
    }
}

}  // namespace
}  // namespace engine
