// Animation curves: Hermite segments between keys, clamping, the helpers and JSON loading.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/Paths.h"
#include "platform/animation/AnimationCurve.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Keys out of order on purpose. The middle key's in and out tangents differ, so using the wrong side's
// tangent shows. Expected values are the Hermite basis worked out by hand:
//   h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2, h11 = s^3 - s^2,
//   v = h00 v0 + h10 dt out0 + h01 v1 + h11 dt in1.
AnimationCurve Sample() {
    return AnimationCurve{{2.0f, 1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 4.0f, 0.0f}};
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsBetweenKeys) {
    const AnimationCurve curve = Sample();
    struct Case {
        float t;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},       // on a key
        {0.5f, 0.8125f},    // s = 1/4: 0.140625*2*2 + 0.15625*1 + (-0.046875)*2*(-1)
        {1.0f, 1.25f},      // s = 1/2: 0.125*2*2 + 0.5*1 + (-0.125)*2*(-1)
        {1.5f, 1.3125f},    // s = 3/4: 0.046875*2*2 + 0.84375*1 + (-0.140625)*2*(-1)
        {2.0f, 1.0f},       // on the middle key: its value, not the next segment's
        {2.5f, 0.0f},       // s = 1/2, dt 1: 0.5*1 + (-0.125)*1*4
        {2.25f, 0.65625f},  // s = 1/4: 0.84375*1 + (-0.046875)*1*4
    };
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;
    ASSERT_EQ(curve.keys().size(), 3u);
    EXPECT_EQ(curve.startTime(), 0.0f);
    EXPECT_EQ(curve.endTime(), 3.0f);
}

TEST(AnimationCurve, HoldsItsEndValuesOutsideTheKeys) {
    const AnimationCurve curve = Sample();
    EXPECT_EQ(curve.Evaluate(-5.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(3.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(100.0f), 0.0f);
    const AnimationCurve single{{1.0f, 7.0f, 3.0f, 3.0f}};
    EXPECT_EQ(single.Evaluate(0.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(2.0f), 7.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(AnimationCurve, HelpersAndSteps) {
    const AnimationCurve line = AnimationCurve::Linear(1.0f, 1.0f, 3.0f, 5.0f);
    EXPECT_NEAR(line.Evaluate(1.5f), 2.0f, 1e-6f);
    EXPECT_NEAR(line.Evaluate(2.5f), 4.0f, 1e-6f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 10.0f);
    EXPECT_NEAR(ease.Evaluate(0.25f), 1.5625f, 1e-5f);  // 10 (3s^2 - 2s^3)
    EXPECT_NEAR(ease.Evaluate(0.5f), 5.0f, 1e-5f);
    const AnimationCurve constant = AnimationCurve::Constant(0.0f, 2.0f, 3.0f);
    for (float t : {-1.0f, 0.0f, 0.7f, 2.0f, 9.0f}) EXPECT_EQ(constant.Evaluate(t), 3.0f);

    // An infinite tangent holds the left key's value up to the next key.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step{{0.0f, 1.0f, 0.0f, inf}, {1.0f, 4.0f, 0.0f, 0.0f}};
    EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(step.Evaluate(1.0f), 4.0f);

    AnimationCurve added = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 2.0f);
    added.AddKey({1.0f, 5.0f, 0.0f, 0.0f});
    ASSERT_EQ(added.keys().size(), 3u);
    EXPECT_EQ(added.keys()[1].time, 1.0f);
    EXPECT_EQ(added.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, ReadsJson) {
    const auto curve =
        AnimationCurve::FromJson(R"({"keys": [[3, 0, 4, 0], [0, 0, 0, 2], [2, 1, -1, 0]], "name": "jump"})");
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(curve->keys(), Sample().keys());
    EXPECT_NEAR(curve->Evaluate(1.0f), 1.25f, 1e-5f);

    const auto flat = AnimationCurve::FromJson(R"({"keys": [[0, 1], [1, 3, "Infinity", "-Infinity"]]})");
    ASSERT_TRUE(flat.has_value());
    EXPECT_EQ(flat->keys()[0], (Keyframe{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(flat->keys()[1].inTangent, std::numeric_limits<float>::infinity());

    const auto none = AnimationCurve::FromJson(R"({"keys": []})");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(AnimationCurve, RejectsJsonOfTheWrongShape) {
    const char* bad[] = {
        "",
        "{",
        "[]",
        R"({"frames": []})",
        R"({"keys": {}})",
        R"({"keys": [1, 2]})",
        R"({"keys": [[0, 1, 2]]})",
        R"({"keys": [[0, 1, 2, 3, 4]]})",
        R"({"keys": [[0, "1"]]})",
        R"({"keys": [[0, 1, "steep", 0]]})",
        R"({"keys": [[0, 1, null, 0]]})",
        R"({"keys": [[1e60, 1]]})",
        R"({"keys": [[0, 1e39]]})",
        R"({"keys": [[0, 1, 1e39, 0]]})",
    };
    for (const char* text : bad) EXPECT_FALSE(AnimationCurve::FromJson(text).has_value()) << text;
}

TEST(AnimationCurve, LoadsFromAResourcePath) {
    const std::string previous = Paths::AssetRoot();
    const fs::path root = fs::temp_directory_path() / ("pimoly-curve-" + std::to_string(::getpid()));
    fs::create_directories(root / "curve");
    std::ofstream(root / "curve" / "jump.json") << R"({"keys": [[0, 0, 0, 2], [2, 1, -1, 0]]})";
    std::ofstream(root / "curve" / "broken.json") << R"({"keys": [[0, 0, 0)";
    Paths::SetAssetRoot(root.string());

    const auto jump = AnimationCurve::Load("curve/jump");
    const auto broken = AnimationCurve::Load("curve/broken");
    const auto missing = AnimationCurve::Load("curve/fall");
    const auto outside = AnimationCurve::Load("../curve/jump");

    Paths::SetAssetRoot(previous);
    fs::remove_all(root);
    ASSERT_TRUE(jump.has_value());
    EXPECT_NEAR(jump->Evaluate(0.5f), 0.8125f, 1e-5f);
    EXPECT_FALSE(broken.has_value());
    EXPECT_FALSE(missing.has_value());
    EXPECT_FALSE(outside.has_value());
}

}  // namespace
}  // namespace engine
