#pragma once

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "platform/CharConv.h"

namespace engine {

// x truncated toward zero and held to Int's range; NaN gives 0. A plain cast of a float outside the range
// is undefined behaviour, and the floats that reach a label (scores, distances) are sums nothing bounds.
template <class Int>
Int TruncateToInt(double x) {
    static_assert(std::is_integral_v<Int> && std::is_signed_v<Int>);
    // -2^(n-1) is exact in a double, and so is 2^(n-1), the first value past the top.
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    if (x != x) return 0;
    if (x <= kLow) return std::numeric_limits<Int>::min();
    if (x >= -kLow) return std::numeric_limits<Int>::max();
    return static_cast<Int>(x);
}

// The whole of `text` as a number of T's type: plain digits (and a minus or a point where T has them), no
// spaces, signs of plus, or anything after; false leaves out as it was.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    const auto* end = text.data() + text.size();
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = FromChars(text.data(), end, out);
    else
        result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace engine
