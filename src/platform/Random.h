#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Seeded random numbers that come out the same on every compiler and standard library:
// std::mt19937 supplies the raw 32-bit stream (its output is fixed by the standard) and
// the mapping to ranges is done here rather than by std::uniform_*_distribution, whose
// results differ between implementations. Not thread-safe.
class Random {
  public:
    // Used until InitState is called, so runs repeat unless a seed is chosen.
    static constexpr uint32_t kDefaultSeed = 5489u;
    // Float draws use 24 random bits: k in [0, kFloatSteps].
    static constexpr uint32_t kFloatSteps = (1u << 24) - 1;

    Random() : Random(kDefaultSeed) {}
    explicit Random(uint32_t seed) : engine_(seed) {}

    // The instance gameplay code shares.
    static Random& Shared();

    // Restarts the sequence from seed.
    void InitState(uint32_t seed) { engine_.seed(seed); }

    // Uniform in [minInclusive, maxExclusive), without modulo bias; minInclusive when
    // maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform over 2^24 evenly spaced values from minInclusive to maxInclusive, both ends
    // included. With max < min the mapping simply runs backwards: the result lies in
    // [max, min] and both ends are still reachable.
    float Range(float minInclusive, float maxInclusive);
    // In [0, 1], both ends included.
    float Value() { return Range(0.0f, 1.0f); }

    // The raw 32-bit stream.
    uint32_t NextUInt32() { return static_cast<uint32_t>(engine_()); }

    // min + (max - min) * k / kFloatSteps, evaluated in double: exactly min at k == 0 and
    // exactly max at k == kFloatSteps.
    static float MapFloat(float min, float max, uint32_t k);

  private:
    std::mt19937 engine_;
};

}  // namespace engine
