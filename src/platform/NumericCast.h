#pragma once

#include <limits>
#include <type_traits>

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

}  // namespace engine
