// The timeline pose: the playing clip's properties on the element, and the rest pose when none animates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiTimelinePose.h"
#include "support/TestData.h"

namespace engine {
namespace {

// One simulated frame. The tests change something, step the world by this, and then read the
// element, since a clip's pose shows only after a step.
constexpr double kFrame = 1.0 / 60.0;

// An element at rest at (10, 20), scale 2, an image at alpha 0.8 with a label below it at alpha 0.5.
class TimelinePoseTest : public ::testing::Test {
  protected:
    // The rest values are set before the closing step, which runs with no clip, so a test starts
    // from a settled rest pose. A failed ASSERT in here makes gtest skip the test body, so the
    // tests can use the sprites unchecked.
    void SetUp() override {
        element = world.CreateGameObject("element");
        rect = element->AddComponent<RectTransform>();
        rect->anchoredPosition = {10.0f, 20.0f};
        element->SetLocalScale({2.0f, 2.0f, 1.0f});
        image = element->AddComponent<Image>();
        image->color.a = 0.8f;
        // The label hangs on a child object, so its alpha tells whether a clip on the element also
        // reaches graphics below it.
        label = world.CreateGameObject("label", element)->AddComponent<Text>();
        label->color.a = 0.5f;
        animation = element->AddComponent<TimelineAnimation>();
        pose = element->AddComponent<TimelinePose>();
        atlas = SpriteAtlas::LoadFolder(testsupport::TestDataPath("atlas/basic"));
        ASSERT_TRUE(atlas);
        pose->frames = {atlas->Get("red_square"), atlas->Get("blue_circle")};
        restSprite = atlas->Get("stripes");
        ASSERT_TRUE(pose->frames[0] && pose->frames[1] && restSprite);
        image->sprite = restSprite;
        world.Step(kFrame);
    }

    // One property held at a value over the whole of a one-second clip.
    void Play(const std::string& property, float value, bool loop = true) {
        TimelineClip clip;
        // The value is part of the name so that two clips for one property stay apart, as with
        // alpha at 0.5 and at 3.0.
        clip.name = property + std::to_string(value);
        clip.duration = 1.0f;
        // Equal keys at both ends keep the value constant, so expected poses do not depend on how
        // far the clip has run.
        clip.tracks = {{property, {{0.0f, value}, {1.0f, value}}}};
        animation->AddClip(clip);
        // ASSERT_TRUE returns from Play only; the calling test carries on after a failure.
        ASSERT_TRUE(animation->SetAnimation(0, clip.name, loop));
    }

    // A snapshot of what a clip can change. The sprite is a bare pointer compared by identity; the
    // fixture's shared pointers keep it alive.
    struct Pose {
        Vector2 position;
        Vector3 scale;
        float imageAlpha;
        float labelAlpha;
        const Sprite* sprite;
    };
    Pose Now() const {
        return {rect->anchoredPosition, element->localScale(), image->color.a, label->color.a,
                image->sprite.get()};
    }
    void ExpectRest() const {
        const Pose p = Now();
        EXPECT_FLOAT_EQ(p.position.x, 10.0f);
        EXPECT_FLOAT_EQ(p.position.y, 20.0f);
        EXPECT_FLOAT_EQ(p.scale.x, 2.0f);
        EXPECT_FLOAT_EQ(p.scale.y, 2.0f);
        EXPECT_FLOAT_EQ(p.imageAlpha, 0.8f);
        EXPECT_FLOAT_EQ(p.labelAlpha, 0.5f);
        EXPECT_EQ(p.sprite, restSprite.get());
    }

    World world;
    GameObject* element = nullptr;
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    TimelineAnimation* animation = nullptr;
    TimelinePose* pose = nullptr;
    std::shared_ptr<SpriteAtlas> atlas;
    std::shared_ptr<const Sprite> restSprite;
};

// Offsets add to the rest place and factors multiply the rest value: x -4 gives 10 - 4 = 6, scale
// 1.5 gives 2 * 1.5 = 3, and alpha 0.5 gives 0.4 on the image and 0.25 on the label. A frame value
// picks from the two-entry list, and 9 stops at its last entry.
TEST_F(TimelinePoseTest, EachPropertyPosesItsPartAndAnotherClipRestoresIt) {
    struct Case {
        const char* property;
        float value;
        Pose expected;
    };
    const Sprite* rest = restSprite.get();
    const Case cases[] = {
        {"x", -4.0f, {{6.0f, 20.0f}, {2.0f, 2.0f, 1.0f}, 0.8f, 0.5f, rest}},
        {"y", 7.0f, {{10.0f, 27.0f}, {2.0f, 2.0f, 1.0f}, 0.8f, 0.5f, rest}},
        {"scale", 1.5f, {{10.0f, 20.0f}, {3.0f, 3.0f, 1.0f}, 0.8f, 0.5f, rest}},
        {"scaleX", 0.5f, {{10.0f, 20.0f}, {1.0f, 2.0f, 1.0f}, 0.8f, 0.5f, rest}},
        {"scaleY", 1.25f, {{10.0f, 20.0f}, {2.0f, 2.5f, 1.0f}, 0.8f, 0.5f, rest}},
        // Multiplies every graphic's own alpha; beyond 0..1 it clamps.
        {"alpha", 0.5f, {{10.0f, 20.0f}, {2.0f, 2.0f, 1.0f}, 0.4f, 0.25f, rest}},
        {"alpha", 3.0f, {{10.0f, 20.0f}, {2.0f, 2.0f, 1.0f}, 0.8f, 0.5f, rest}},
        {"frame", 1.7f, {{10.0f, 20.0f}, {2.0f, 2.0f, 1.0f}, 0.8f, 0.5f, pose->frames[1].get()}},
        {"frame", 9.0f, {{10.0f, 20.0f}, {2.0f, 2.0f, 1.0f}, 0.8f, 0.5f, pose->frames[1].get()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property + std::string(" ") + std::to_string(c.value));
        Play(c.property, c.value);
        world.Step(kFrame);
        const Pose p = Now();
        EXPECT_FLOAT_EQ(p.position.x, c.expected.position.x);
        EXPECT_FLOAT_EQ(p.position.y, c.expected.position.y);
        EXPECT_FLOAT_EQ(p.scale.x, c.expected.scale.x);
        EXPECT_FLOAT_EQ(p.scale.y, c.expected.scale.y);
        EXPECT_FLOAT_EQ(p.imageAlpha, c.expected.imageAlpha);
        EXPECT_FLOAT_EQ(p.labelAlpha, c.expected.labelAlpha);
        EXPECT_EQ(p.sprite, c.expected.sprite);
        // Held over many frames the pose does not drift.
        world.Step(kFrame);
        // A pose built on the previous pose instead of the rest would show here: y 7 would go from
        // 27 to 34, and alpha 0.5 from 0.4 to 0.2.
        EXPECT_FLOAT_EQ(Now().position.y, c.expected.position.y);
        EXPECT_FLOAT_EQ(Now().scale.x, c.expected.scale.x);
        EXPECT_FLOAT_EQ(Now().imageAlpha, c.expected.imageAlpha);
        // A clip that animates something else puts this property back.
        Play("unrelated", 0.0f);
        world.Step(kFrame);
        // The next case needs this too, as its expected pose is worked out from the rest values.
        ExpectRest();
    }
}

TEST_F(TimelinePoseTest, AFinishedOnceClipHoldsItsLastPose) {
    TimelineClip clip;
    clip.name = "drop";
    clip.duration = 0.5f;
    clip.tracks = {{"y", {{0.0f, 100.0f}, {0.25f, 0.0f}, {0.5f, -6.0f}}}};
    animation->AddClip(clip);
    animation->SetAnimation(0, "drop", false);
    world.Step(kFrame);
    // One frame in, the offset is still close to its first key of 100, so y is near 120; the bound
    // of 80 leaves room for the fall already begun.
    EXPECT_GT(rect->anchoredPosition.y, 80.0f);
    // Sixty frames make one second, twice the clip's length, so the clip has ended well before the
    // checks.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    EXPECT_FALSE(animation->isPlaying());
    // The last key stays applied although nothing plays any more: 20 - 6 = 14.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 14.0f);
    // Reset: no clip, the rest pose.
    animation->ResetState();
    world.Step(kFrame);
    ExpectRest();
}

TEST_F(TimelinePoseTest, LayoutMovesBecomeTheRestAndHidingRestores) {
    Play("y", 5.0f);
    world.Step(kFrame);
    // The rest y of 20 plus the offset of 5.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 25.0f);
    // Layout code places the element anew while it animates: the offset follows the new place.
    rect->anchoredPosition = {40.0f, 50.0f};
    element->SetLocalScale({1.0f, 1.0f, 1.0f});
    label->color.a = 1.0f;
    world.Step(kFrame);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 40.0f);
    // The offset goes onto the newly written place, 50 + 5. The old rest of 20 must not come back,
    // or layout changes made during a clip would be lost.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 55.0f);
    Play("alpha", 0.5f);
    world.Step(kFrame);
    // The alpha clip has no y track, so y returns to the new rest of 50, not to the 20 from SetUp.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 50.0f);
    EXPECT_FLOAT_EQ(label->color.a, 0.5f);
    // Hidden while posed, it is at rest, and it poses again once shown.
    element->SetActive(false);
    // No step lies between hiding and these checks, so the rest values have to be back by the time
    // SetActive returns.
    EXPECT_FLOAT_EQ(label->color.a, 1.0f);
    EXPECT_FLOAT_EQ(image->color.a, 0.8f);
    element->SetActive(true);
    world.Step(kFrame);
    // Half of the restored 1.0. Had the posed 0.5 been taken as the rest, this would be 0.25.
    EXPECT_FLOAT_EQ(label->color.a, 0.5f);
}

}  // namespace
}  // namespace engine
