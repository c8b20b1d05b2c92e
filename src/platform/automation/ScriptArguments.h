#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The numeric arguments of automation commands. A script comes from a person or a generator, so every
// number is read one way and checked against its command's range before anything runs: plain decimal
// ("12", "-0.5", ".5", "2.5e3"), never a "+" sign, hex, "inf" or "nan"; the error line names the range.

// The range one argument may take. `above` makes the lower bound exclusive (a duration must be more than
// 0); the upper bound is always inclusive.
struct ArgumentRange {
    double min = 0.0;
    double max = 0.0;
    bool above = false;
};

// The argument as a number inside the range, or nothing with a line for the script's error in *error,
// naming the argument by `name` ("S", "X1") and showing the range.
std::optional<double> ParseNumberArgument(std::string_view text, std::string_view name, ArgumentRange range,
                                          std::string* error);
// The same for a count: digits with an optional "-".
std::optional<int64_t> ParseCountArgument(std::string_view text, std::string_view name, int64_t min,
                                          int64_t max, std::string* error);

// A script line's words, split at white space.
std::vector<std::string> SplitWords(const std::string& line);

// Text from a script made safe to print on one line: control bytes (C0, DEL, C1) and bytes that are not
// UTF-8 as \xHH, a backslash doubled; other UTF-8 text is kept.
std::string EscapeForLine(std::string_view text);

// Frames at 60 a second in `seconds`, to the nearest, from 0 (also for a negative or NaN time) to the
// frames of one game-day: never a count that wraps.
int64_t FramesIn(double seconds);

// The bounds the commands share.
namespace script_limits {
// One game-day: a longer wait is a mistake in the script, not a soak run (which chains waits).
inline constexpr double kMaxSeconds = 24.0 * 60.0 * 60.0;
inline constexpr int64_t kMaxFrames = 24LL * 60 * 60 * 60;
// Logical screen coordinates: the screen is 640 high and at most a few times as wide. A press off the
// screen is allowed (a drag may end outside it); a number this far out is no coordinate at all.
inline constexpr double kMaxCoordinate = 10000.0;
// How far `clock +SECONDS` moves the wall clock at once: ten years.
inline constexpr double kMaxClockAdvance = 10.0 * 365.25 * 24.0 * 60.0 * 60.0;
}  // namespace script_limits

}  // namespace engine
