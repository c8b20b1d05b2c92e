/*
 * Pins down what the random generator promises: half-open integer ranges, closed float ranges, no
 * bias, and the same sequence for the same seed. Fixed seeds make even the statistical checks
 * repeat exactly from run to run. Where two generators run side by side, they stay comparable as
 * long as both take the same draws in the same order.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, IntRangeCoversMinAndExcludesMax) {
    struct Case {
        int min, max;
    };
    // Includes a span of one, where 10 is the sole legal result. The widest span has six values,
    // so 2000 draws that miss one of them are practically impossible.
    const Case cases[] = {{0, 6}, {-3, 2}, {10, 11}, {-7, -4}};
    Random random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::vector<int> seen(static_cast<size_t>(c.max - c.min), 0);
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.max);
            // These two must stop the test before the count below, since a value outside the range
            // would index outside the vector.
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++seen[static_cast<size_t>(v - c.min)];
        }
        for (int count : seen) EXPECT_GT(count, 0);
    }
}

TEST(RandomTest, IntRangeWithEmptySpanReturnsMinWithoutDrawing) {
    Random random(7);
    // Makes no Range call, so an equal next raw value proves that the three calls took nothing
    // from the stream.
    Random reference(7);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 3), 5);
    EXPECT_EQ(random.Range(INT_MAX, INT_MIN), INT_MAX);
    EXPECT_EQ(random.NextUInt32(), reference.NextUInt32());
}

TEST(RandomTest, IntRangeHandlesTheWidestSpan) {
    Random random(7);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int v = random.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

// A span of 3 * 2^30 exposes both usual biases, each making some third of the outputs
// take half the draws: a plain modulo favours the lowest third, multiply-high without
// rejection favours every third value.
TEST(RandomTest, IntRangeHasNoBiasOnAnUnevenSpan) {
    Random random(11);
    constexpr int kMin = INT_MIN;
    constexpr int kMax = 1 << 30;  // kMin + 3 * 2^30
    constexpr int kDraws = 30000;
    int lowThird = 0, everyThird = 0;
    for (int i = 0; i < kDraws; ++i) {
        // Widened before the subtraction: the offset reaches 3 * 2^30 - 1, beyond INT_MAX.
        const int64_t offset = int64_t{random.Range(kMin, kMax)} - kMin;
        lowThird += offset < (int64_t{1} << 30);
        everyThird += offset % 3 == 0;
    }
    // The standard error at 30000 draws is about 0.003, so 0.02 lets a fair mapping pass and still
    // catches a share of one half.
    EXPECT_NEAR(lowThird / double{kDraws}, 1.0 / 3, 0.02);
    EXPECT_NEAR(everyThird / double{kDraws}, 1.0 / 3, 0.02);
}

TEST(RandomTest, FloatMappingHitsBothBoundsExactly) {
    struct Case {
        float min, max;
    };
    // The harder cases are reversed bounds, 0.1 to 1e8 where rounding can miss an end, and a span
    // of 2 * FLT_MAX, which overflows a float.
    const Case cases[] = {{0.0f, 1.0f},  {-5.0f, 5.0f}, {0.1f, 0.7f},
                          {3.0f, -2.0f}, {0.1f, 1e8f},  {-FLT_MAX, FLT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
        EXPECT_EQ(Random::MapFloat(c.min, c.max, 0), c.min);
        EXPECT_EQ(Random::MapFloat(c.min, c.max, Random::kFloatSteps), c.max);
        const float mid = Random::MapFloat(c.min, c.max, Random::kFloatSteps / 2 + 1);
        EXPECT_GE(mid, std::min(c.min, c.max));
        EXPECT_LE(mid, std::max(c.min, c.max));
    }
    // Evenly spaced steps, so the first step above zero is one part in 2^24 - 1.
    EXPECT_EQ(Random::MapFloat(0.0f, 1.0f, 1), static_cast<float>(1.0 / Random::kFloatSteps));
}

TEST(RandomTest, FloatDrawsStayInsideTheBounds) {
    Random random(3);
    for (int i = 0; i < 10000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = random.Range(2.0f, -1.0f);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 2.0f);
    }
}

TEST(RandomTest, SameSeedSameSequence) {
    Random a(1234);
    Random b(1234);
    Random other(1235);
    bool differs = false;
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        ASSERT_EQ(x, b.Range(0, 1000));
        differs |= x != other.Range(0, 1000);
        first.push_back(a.Value());
        ASSERT_EQ(first.back(), b.Value());
        other.Value();
    }
    EXPECT_TRUE(differs);
    // Reseeding restarts the sequence.
    a.InitState(1234);
    // The loop drew an integer before its first Value, so the same draw has to come first here.
    a.Range(0, 1000);
    EXPECT_EQ(a.Value(), first[0]);
}

TEST(RandomTest, DefaultSeedIsFixed) {
    Random unseeded;
    Random seeded(Random::kDefaultSeed);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(unseeded.Range(0, 1 << 30), seeded.Range(0, 1 << 30));
    EXPECT_EQ(&Random::Shared(), &Random::Shared());
}

// Worked out by hand from the standard mt19937 stream for seed 42 (1608637542, 3421126067,
// 4083286876, ...); a change to any mapping or to how many raw values a call takes shows here.
TEST(RandomTest, GoldenSequenceForSeed42) {
    Random random(42);
    // The first raw value is 0.3745 of 2^32, and ten times that is 3.745, cut to 3; a plain modulo
    // would give 2. The second is 0.7965 of 2^32, hence -5 + 10 * 0.7965 = 2.965 on the next line.
    EXPECT_EQ(random.Range(0, 10), 3);
    EXPECT_EQ(random.Range(-5.0f, 5.0f), 2.96542978f);
    EXPECT_EQ(random.Value(), 0.95071435f);
    EXPECT_EQ(random.Range(1, 7), 2);
    EXPECT_EQ(random.Range(-1'000'000, 1'000'000), 463'987);
}

}  // namespace
}  // namespace engine
