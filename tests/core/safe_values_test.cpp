/*
 * Checks that the masked int, float and double types give back the number they were built from.
 * Each value draws a random mask when built, and the fixture seeds the shared generator before
 * every test, so masks and rounding errors repeat from run to run. Whole numbers must come back
 * exactly from the int and double types, while the float type is held to a stated error. The later
 * tests carry these demands over to arithmetic and text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/SafeValues.h"
#include "platform/Random.h"

namespace pimoly {
namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

class SafeValuesTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Random::Shared().InitState(20240611u); }
};

TEST_F(SafeValuesTest, SafeIntReadsBackAndHidesThePlainNumber) {
    for (int32_t plain : {0, -1, 1, 50, 100, -100000, 99999, 1 << 20, kIntMax, kIntMin}) {
        SCOPED_TRACE(plain);
        const SafeInt a(plain);
        const SafeInt b(plain);
        EXPECT_EQ(a.GetValue(), plain);
        EXPECT_EQ(b.GetValue(), plain);
        EXPECT_NE(a.bitmask(), b.bitmask());  // a fresh mask each time
        EXPECT_NE(a.maskedValue(), plain);
        EXPECT_GE(a.bitmask(), -100000);
        EXPECT_LT(a.bitmask(), 100000);
    }
}

TEST_F(SafeValuesTest, SafeIntArithmeticWrapsAt32Bits) {
    struct Case {
        int32_t a, b;
        bool add;
        int32_t expected;
    };
    // The expected values are those of two's complement: kIntMax + kIntMax is 2^32 - 2 and comes
    // back as -2, and 0 - kIntMin is 2^31, one past kIntMax, so it wraps to kIntMin again.
    const Case cases[] = {
        {2, 3, true, 5},
        {2, 3, false, -1},
        {kIntMax, 1, true, kIntMin},
        {kIntMin, 1, false, kIntMax},
        {kIntMin, kIntMin, true, 0},
        {kIntMax, kIntMax, true, -2},
        {0, kIntMin, false, kIntMin},
        {-100, 100, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << (c.add ? " + " : " - ") << c.b);
        const SafeInt result = c.add ? SafeInt(c.a) + SafeInt(c.b) : SafeInt(c.a) - SafeInt(c.b);
        EXPECT_EQ(result.GetValue(), c.expected);
    }
}

TEST_F(SafeValuesTest, ZeroWordsAndDisposedValuesReadZero) {
    EXPECT_EQ(SafeInt().GetValue(), 0);
    EXPECT_EQ(SafeFloat().GetValue(), 0.0f);
    EXPECT_EQ(SafeDouble().GetValue(), 0.0);

    // Disposing must clear the stored words as well as the value read, so neither 1234 nor its
    // mask stays behind.
    SafeInt i(1234);
    SafeFloat f(12.5f);
    SafeDouble d(98765.0);
    i.Dispose();
    f.Dispose();
    d.Dispose();
    EXPECT_EQ(i.GetValue(), 0);
    EXPECT_EQ(i.bitmask(), 0);
    EXPECT_EQ(i.maskedValue(), 0);
    EXPECT_EQ(f.GetValue(), 0.0f);
    EXPECT_EQ(f.offset(), 0.0f);
    EXPECT_EQ(d.GetValue(), 0.0);
    EXPECT_EQ(d.offset(), 0.0);
}

// Seeded runs must repeat, so masks come from the shared generator and nowhere else.
TEST_F(SafeValuesTest, MasksAreDrawnFromTheSharedGenerator) {
    // Both generators start from seed 7 and must be drawn in one order: int, float, double, with
    // one draw for each value. An extra draw or another order of the declarations would shift the
    // expected masks.
    engine::Random::Shared().InitState(7u);
    engine::Random reference(7u);
    const SafeInt i(5);
    const SafeFloat f(5.0f);
    const SafeDouble d(5.0);
    EXPECT_EQ(i.bitmask(), reference.Range(-100000, 100000));
    EXPECT_EQ(f.offset(), reference.Range(-100000.0f, 100000.0f));
    EXPECT_EQ(d.offset(), static_cast<double>(reference.Range(-100000, 100000)));
}

TEST_F(SafeValuesTest, SafeFloatIsSinglePrecisionWithinItsBound) {
    for (float plain : {0.0f, 0.001f, 0.1f, 2.0f, 10.0f, -7.25f, 1234.567f, 30000.0f}) {
        SCOPED_TRACE(plain);
        float worst = 0.0f;
        int checked = 0;
        for (int trial = 0; trial < 2000; ++trial) {
            const SafeFloat v(plain);
            EXPECT_GE(v.offset(), -100000.0f);
            EXPECT_LE(v.offset(), 100000.0f);
            // Floats below 2^17 = 131072 lie at most 1/128 apart, so rounding to the nearest costs
            // at most 1/256. Larger words are coarser and are left out of the bound.
            if (std::fabs(v.maskedValue()) >= 131072.0f) continue;
            worst = std::fmax(worst, std::fabs(v.GetValue() - plain));
            ++checked;
        }
        // Guards the bound below: had nearly all trials been skipped, worst could stay 0 and prove
        // nothing.
        EXPECT_GT(checked, 1000);
        EXPECT_LE(worst, 1.0f / 256.0f);
    }

    // A fraction does not survive a large offset exactly: the words really are 32-bit floats.
    bool anyRounded = false;
    for (int trial = 0; trial < 200 && !anyRounded; ++trial)
        anyRounded = SafeFloat(0.001f).GetValue() != 0.001f;
    EXPECT_TRUE(anyRounded);
}

TEST_F(SafeValuesTest, SafeDoubleReadsWholeNumbersExactly) {
    // Doubles hold whole numbers exactly up to 2^53. The largest here is 2^52 in size, so adding a
    // whole offset of at most 100000 stays in that range and nothing is rounded.
    for (double plain : {0.0, 1.0, -1.0, 99999.0, -100000.0, 123456789.0, 1e15, -4503599627370496.0}) {
        SCOPED_TRACE(plain);
        for (int trial = 0; trial < 200; ++trial) {
            const SafeDouble v(plain);
            ASSERT_EQ(v.GetValue(), plain);
            ASSERT_EQ(v.offset(), std::floor(v.offset()));
            ASSERT_GE(v.offset(), -100000.0);
            ASSERT_LT(v.offset(), 100000.0);
        }
    }
}

TEST_F(SafeValuesTest, FloatingArithmetic) {
    EXPECT_EQ((SafeDouble(1500.0) + SafeDouble(250.0)).GetValue(), 1750.0);
    EXPECT_EQ((SafeDouble(1500.0) - SafeDouble(2500.0)).GetValue(), -1000.0);
    EXPECT_EQ((SafeDouble(-12.0) * SafeDouble(100.0)).GetValue(), -1200.0);

    constexpr float kTolerance = 2.0f / 256.0f;  // two masked reads, each within 1/256
    EXPECT_NEAR((SafeFloat(1.5f) + SafeFloat(0.25f)).GetValue(), 1.75f, kTolerance);
    EXPECT_NEAR((SafeFloat(10.0f) - SafeFloat(0.5f)).GetValue(), 9.5f, kTolerance);
    // A product scales the errors of its factors: 4.0 / 256 + 2.5 / 256 is 6.5 / 256, which needs
    // the wider limit of 10 / 256.
    EXPECT_NEAR((SafeFloat(2.5f) * SafeFloat(4.0f)).GetValue(), 10.0f, 5.0f * kTolerance);
}

TEST_F(SafeValuesTest, ToStringIsThePlainNumbersText) {
    EXPECT_EQ(SafeInt(-42).ToString(), "-42");
    EXPECT_EQ(SafeInt(kIntMin).ToString(), "-2147483648");
    EXPECT_EQ(SafeInt().ToString(), "0");
    EXPECT_EQ(SafeDouble(100000.0).ToString(), "100000");
    EXPECT_EQ(SafeDouble(12.5).ToString(), "12.5");
    EXPECT_EQ(SafeDouble(-3.0).ToString(), "-3");
    EXPECT_EQ(SafeFloat().ToString(), "0");

    // Whatever a SafeFloat reads back, its text is a plain decimal that parses to the same float.
    for (float plain : {0.5f, 10.0f, 0.1f, 12345.678f}) {
        const SafeFloat v(plain);
        const std::string text = v.ToString();
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
        // Compared with the value read back, not with plain, since the mask may already have
        // rounded it.
        EXPECT_EQ(std::stof(text), v.GetValue());
    }
}

}  // namespace
}  // namespace pimoly
