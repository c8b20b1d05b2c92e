/*
 * Checks the words of an automation script line and turns them into numbers, frame counts and
 * printable text. Both number parsers accept a word only when all of it is read and the value lies
 * in range; otherwise they return nothing and describe the problem through the error pointer,
 * quoting the word. The functions keep no state between calls, so a caller may use them in any
 * order.
 */
#include "platform/automation/ScriptArguments.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "platform/CharConv.h"
#include "platform/Quoted.h"

namespace engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "-"? (digits ("." digits?)? | "." digits) (("e" | "E") ("+" | "-")? digits)?, and nothing else:
// what from_chars would also take as "inf", "nan" or (in another format) hex never gets to it.
bool IsDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "-" and "."
    // do not.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
        // An exponent mark needs digits after it: "2e" and "2e+" end here.
        if (exponent == 0) return false;
    }
    // Leftover characters refuse the word: "1.5x" stops at index 3 of 4.
    return i == s.size();
}

std::string Shortest(double value) {
    char buffer[32];
    const auto [end, ec] = ToChars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string RangeText(const ArgumentRange& range) {
    // Limits of -5 and 5 read "from -5 to 5". An exclusive lower bound skips this wording, which
    // would suggest the bound itself is allowed: 0 to 10 then reads "above 0 and at most 10".
    if (!range.above && range.min == -range.max)
        return "from " + Shortest(range.min) + " to " + Shortest(range.max);
    return (range.above ? "above " : "at least ") + Shortest(range.min) + " and at most " +
           Shortest(range.max);
}

bool Fail(std::string* error, std::string text) {
    // A caller that passes null gets the refusal without the text.
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

std::optional<double> ParseNumberArgument(std::string_view text, std::string_view name, ArgumentRange range,
                                          std::string* error) {
    const std::string shown = Quoted(text);
    if (!IsDecimal(text)) {
        Fail(error, std::string(name) + " must be a decimal number, not " + shown);
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = FromChars(text.data(), text.data() + text.size(), value);
    // Past what a double holds (either way) is out of range like any other value.
    const bool parsed = ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
    // The value is compared only after a full parse. With an exclusive minimum of 0, "0" is
    // refused and "0.001" passes.
    const bool inside =
        parsed && (range.above ? value > range.min : value >= range.min) && value <= range.max;
    if (!inside) {
        Fail(error, std::string(name) + " must be " + RangeText(range) + ", not " + shown);
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> ParseCountArgument(std::string_view text, std::string_view name, int64_t min,
                                          int64_t max, std::string* error) {
    const std::string shown = Quoted(text);
    const std::string wanted = std::string(name) + " must be a whole number from " + std::to_string(min) +
                               " to " + std::to_string(max);
    int64_t value = 0;
    // from_chars skips no white space and takes no "+". A number too large for int64_t comes back
    // as an error, so it gets the same message as one outside the range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        Fail(error, wanted + ", not " + shown);
        return std::nullopt;
    }
    return value;
}

std::string EscapeForLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Takes an unsigned byte so that both halves are valid indexes into kHex: 0x1B becomes \x1b.
    const auto escape = [&out](unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Doubling keeps the output unambiguous: a typed \x1b prints as \\x1b, unlike a real
        // control byte.
        if (byte == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
            ++i;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // A whole, shortest UTF-8 sequence of a code point that is no C1 control is kept; any other byte
        // is shown as a number.
        const size_t length = byte >= 0xF8 ? 0 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        uint32_t code = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0Fu : byte & 0x1Fu;
        // The length is checked first, so a sequence cut off by the end of the text is never read
        // past it.
        bool whole = length > 0 && i + length <= text.size();
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        for (size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Smallest code point that needs each length, indexed by length. C0 AF decodes to 0x2F,
        // below 0x80, so it is not kept as a two-byte sequence.
        static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        whole = whole && code >= kShortest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code <= 0x9F);
        // Only the first byte is escaped and reading resumes at the next one, so a good character
        // right after a broken one survives. The C1 control C2 85 comes out as \xc2\x85, its
        // second byte being no valid start.
        if (!whole) {
            escape(byte);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

int64_t FramesIn(double seconds) {
    // Bounded all the same: llround past the integer range has no defined result.
    const double frames = std::round(seconds * 60.0);
    // Written as a negation because every comparison with NaN is false, which sends NaN to 0 as
    // well.
    if (!(frames > 0.0)) return 0;
    // Compared as a double before the cast, so infinity also ends at kMaxFrames (5,184,000).
    return frames < static_cast<double>(script_limits::kMaxFrames) ? static_cast<int64_t>(frames)
                                                                   : script_limits::kMaxFrames;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Runs of white space count as one separator, so a blank line gives no words; quotes do not
    // group words.
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace engine
