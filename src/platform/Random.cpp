#include "platform/Random.h"

namespace engine {

Random& Random::Shared() {
    static Random shared;
    return shared;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of any two ints fits in 32 unsigned bits.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: the high word of x * span is uniform once the low word
    // is outside the biased sliver [0, 2^32 mod span).
    uint64_t product = uint64_t{NextUInt32()} * span;
    if (static_cast<uint32_t>(product) < span) {
        const uint32_t threshold = static_cast<uint32_t>(-span) % span;
        while (static_cast<uint32_t>(product) < threshold) product = uint64_t{NextUInt32()} * span;
    }
    return static_cast<int>(minInclusive + static_cast<int64_t>(product >> 32));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return MapFloat(minInclusive, maxInclusive, NextUInt32() >> 8);
}

float Random::MapFloat(float min, float max, uint32_t k) {
    if (k >= kFloatSteps) return max;
    // In double so max - min cannot overflow. The division sits between the multiply and
    // the add, so no compiler can fuse them into an FMA and round differently.
    const double span = static_cast<double>(max) - static_cast<double>(min);
    return static_cast<float>(static_cast<double>(min) + span * k / kFloatSteps);
}

}  // namespace engine
