#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// Floating-point std::to_chars / std::from_chars, with the same text and values on every build. The web
// build's libc++ has only the integer ones, so there these fall back to the C library; elsewhere they are
// the standard functions (define PIMOLY_PORTABLE_CHARCONV to use the fallback everywhere). Integers keep
// using std:: directly.

// The shortest text that reads back to the same value, fixed or scientific, whichever is shorter.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// The shortest text in the given format: fixed or scientific.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);

// A decimal number, "inf", "infinity" or "nan" with an optional minus, as std::from_chars reads it.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

// The fallback itself, built on every platform so that it can be checked against the standard library.
// It goes through snprintf and strtod, whose decimal point is the global locale's: this program stays in
// the "C" locale (strtod_l and snprintf_l are not on every platform).
namespace portable {

std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
// Only fixed and scientific; any other format gives errc::invalid_argument.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

}  // namespace portable

}  // namespace engine
