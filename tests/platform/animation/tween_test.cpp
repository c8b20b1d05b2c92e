// Tweens: eases, landing on the target, delays, time scale, loops, completions and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/animation/Tween.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

// 1/60 has no exact binary form, yet the tests expect a 0.5 s tween to end in its 30th frame.
// Rounding in the summed time must not push the end into a 31st.
constexpr double kFrame = 1.0 / 60.0;

TEST(Ease, EndPointsAreExactAndShapesAreRight) {
    struct Case {
        const char* name;
        float t;
        float expected;  // worked out by hand from the formula
        // False for the three back eases, which leave the range 0 to 1 on purpose. The others may
        // not step backwards anywhere.
        bool monotonic;
    };
    // The in-out eases are sampled at 0.25 because they all give 0.5 at the middle, which would
    // not tell one from another. For example, easeInOutQuad at 0.25 is 2 x 0.25 x 0.25 = 0.125.
    const Case cases[] = {
        {"linear", 0.5f, 0.5f, true},
        {"easeInQuad", 0.5f, 0.25f, true},
        {"easeOutQuad", 0.5f, 0.75f, true},
        {"easeInOutQuad", 0.25f, 0.125f, true},
        {"easeInCubic", 0.5f, 0.125f, true},
        {"easeOutCubic", 0.5f, 0.875f, true},
        {"easeInOutCubic", 0.25f, 0.0625f, true},
        {"easeInSine", 0.5f, 0.29289322f, true},   // 1 - cos(pi/4)
        {"easeOutSine", 0.5f, 0.70710678f, true},  // sin(pi/4)
        {"easeInOutSine", 0.25f, 0.14644661f, true},
        {"easeInExpo", 0.5f, 0.03125f, true},  // 2^-5
        {"easeOutExpo", 0.5f, 0.96875f, true},
        {"easeInOutExpo", 0.25f, 0.015625f, true},
        {"easeInCirc", 0.5f, 0.13397460f, true},  // 1 - sqrt(3/4)
        {"easeOutCirc", 0.5f, 0.86602540f, true},
        {"easeInOutCirc", 0.25f, 0.06698730f, true},
        {"easeInBack", 0.5f, -0.0876975f, false},  // 2.70158/8 - 1.70158/4
        {"easeOutBack", 0.5f, 1.0876975f, false},
        {"easeInOutBack", 0.25f, -0.0996818f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EaseFunction ease = FindEase(c.name);
        ASSERT_NE(ease, nullptr);
        // Compared exactly, since a tween can land on its target only if the ease gives exactly 1
        // at the end. The plain formula is not enough for every curve: 2^(10t - 10) for easeInExpo
        // is about 0.001 at t = 0, not 0.
        EXPECT_EQ(ease(0.0f), 0.0f);
        EXPECT_EQ(ease(1.0f), 1.0f);
        EXPECT_NEAR(ease(c.t), c.expected, 1e-6f);
        // Outside 0..1 the ends hold.
        EXPECT_EQ(ease(-0.5f), 0.0f);
        EXPECT_EQ(ease(1.5f), 1.0f);
        float previous = 0.0f;
        // These start at the proper ends of the range, so they move only if a sample really falls
        // below 0 or rises above 1.
        float lowest = 0.0f;
        float highest = 1.0f;
        for (int i = 1; i <= 1000; ++i) {
            const float v = ease(static_cast<float>(i) / 1000.0f);
            if (c.monotonic) {
                // Equal neighbours are allowed, as flat parts of a curve can round to the same
                // float.
                EXPECT_GE(v, previous) << "at " << i / 1000.0f;
            }
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            previous = v;
        }
        // The back eases overshoot (the in-side ones first pull back).
        if (!c.monotonic) {
            // One side is enough: easeInBack dips below 0, easeOutBack rises above 1, and both
            // count as the expected overshoot.
            EXPECT_TRUE(lowest < 0.0f || highest > 1.0f);
        }
    }
    // Names are matched without regard to case, and both spellings give the same function.
    EXPECT_EQ(FindEase("EASEOUTEXPO"), FindEase("easeOutExpo"));
    EXPECT_EQ(FindEase("easeOutWobble"), nullptr);
}

TEST(Ease, LoopTypesParseByTheirDataNames) {
    EXPECT_EQ(ParseLoopType("none"), LoopType::None);
    EXPECT_EQ(ParseLoopType("loop"), LoopType::Loop);
    EXPECT_EQ(ParseLoopType("pingPong"), LoopType::PingPong);
    // An unknown name is kept apart from "none": it gives an empty optional, where "none" is a
    // valid answer.
    EXPECT_EQ(ParseLoopType("bounce"), std::nullopt);
}

// Supplies a world and one object at the origin for tests with a single timeline. Table tests
// build a world of their own for each case instead, so that no tween or time scale carries over.
class TweenTest : public testing::Test {
  protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Frames of 1/60 s for that many seconds.
    static int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

    World world;
    // Must stay below world, since members are initialized in the order they are declared and this
    // one is created from it.
    GameObject* object = world.CreateGameObject("tamo");
};

TEST_F(TweenTest, LandsExactlyOnItsTargetAtTheEnd) {
    struct Case {
        const char* label;
        TweenSystem::Kind kind;
        bool local;
        const char* ease;
    };
    const Case cases[] = {
        {"world move", TweenSystem::Kind::MoveTo, false, "easeOutExpo"},
        {"local move", TweenSystem::Kind::MoveTo, true, "easeOutCirc"},
        {"move by", TweenSystem::Kind::MoveBy, true, "easeOutBack"},
        {"scale", TweenSystem::Kind::ScaleTo, false, "easeInOutSine"},
        {"anchored position", TweenSystem::Kind::AnchorTo, false, "easeOutCubic"},
    };
    // For x, the local value is (3.25 - 10) / 2 = -3.375, and back in world space -3.375 x 2 + 10
    // = 3.25 with no rounding. That is what allows the exact comparisons below.
    const Vector3 value{3.25f, -1.75f, 0.0f};  // exact in binary, so world space round-trips
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        // Under a moved and scaled parent, so local and world space differ.
        GameObject* parent = w.CreateGameObject("parent");
        parent->SetLocalPosition({10.0f, 1.0f, 0.0f});
        parent->SetLocalScale({2.0f, 2.0f, 1.0f});
        GameObject* o = w.CreateGameObject("o", parent);
        o->SetLocalPosition({0.1f, 0.2f, 0.0f});
        // The object has both a position and an anchored position, so each kind of tween must
        // write to its own property for read to see the expected value.
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchoredPosition = {0.1f, 0.2f};
        TweenSystem& tweens = TweenSystem::Of(w);
        // The ease and the choice of space are set after the tween has been started, through the
        // handle. This works because nothing is moved until the next step.
        tweens.Start(*o, c.kind, value, 0.5f).Ease(c.ease).Local(c.local);

        // Reads back the property that the tween was told to drive, in the same space. Reading the
        // world position of a local move would mix in the parent's offset and scale.
        auto read = [&] {
            if (c.kind == TweenSystem::Kind::ScaleTo) return o->localScale();
            if (c.kind == TweenSystem::Kind::AnchorTo)
                return Vector3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0.0f};
            return c.local ? o->localPosition() : o->position();
        };
        // A relative move ends at its start plus the value; the others end at the value itself.
        const Vector3 expected =
            c.kind == TweenSystem::Kind::MoveBy ? Vector3{0.1f, 0.2f, 0.0f} + value : value;
        // 29 of the 30 frames that make 0.5 s. The ease has not reached 1 yet, so being at the
        // target now would mean that the tween ended a frame early.
        for (int i = 0; i < 29; ++i) w.Step(kFrame);
        EXPECT_NE(read(), expected) << "ended early";
        w.Step(kFrame);
        // Exact on purpose: the last value must be the target itself and not an interpolation that
        // comes close to it.
        EXPECT_EQ(read().x, expected.x);
        EXPECT_EQ(read().y, expected.y);
        EXPECT_FALSE(Tween::IsTweening(*o));
        // Nothing moves it afterwards.
        for (int i = 0; i < 10; ++i) w.Step(kFrame);
        EXPECT_EQ(read().x, expected.x);
    }
}

// A tween's time counts from the frame after the one it was started in, wherever it was started.
TEST_F(TweenTest, TimeCountsFromTheFrameAfterTheStart) {
    class Starter : public Component {
      public:
        void Update() override {
            // The flag makes this start one tween only. A new one each frame would keep replacing
            // the last and would not get anywhere.
            if (!done_) Tween::MoveTo(gameObject(), {6.0f, 0.0f, 0.0f}, 0.5f);
            done_ = true;
        }

      private:
        bool done_ = false;
    };
    GameObject* other = world.CreateGameObject("other");
    Tween::MoveTo(*other, {6.0f, 0.0f, 0.0f}, 0.5f);  // between frames
    Frames(1);
    // The first tween has had one frame by now. This one starts during frame 2, so its own first
    // counted frame is frame 3.
    object->AddComponent<Starter>();  // starts its tween in the next frame's Update
    Frames(1);
    EXPECT_EQ(object->position().x, 0.0f);
    // Started between frames, this tween has counted both frames so far: 6 x 2 / 30 = 0.4. The one
    // started inside frame 2 is still at 0.
    EXPECT_NEAR(other->position().x, 6.0f * 2.0f / 30.0f, 1e-4f);
    Frames(28);
    EXPECT_EQ(other->position().x, 6.0f);
    // Frame 31 in all. The tween started in frame 2 has counted frames 3 to 31, which is 29 of its
    // 30, so it ends one frame later.
    Frames(1);
    EXPECT_LT(object->position().x, 6.0f);
    Frames(1);
    EXPECT_EQ(object->position().x, 6.0f);
}

// Counting the start frame matters only for a tween started in a frame before the tweens ran in it.
TEST_F(TweenTest, FromStartFrameCountsTheFrameOfAnUpdateStart) {
    class Starter : public Component {
      public:
        void Update() override {
            if (started) return;
            started = true;
            auto tween = Tween::MoveTo(gameObject(), {6.0f, 0.0f, 0.0f}, 0.5f);
            if (fromStartFrame) tween.FromStartFrame();
        }
        // Set by the test right after the component is added, before the first step, so the first
        // Update sees it.
        bool fromStartFrame = false;
        bool started = false;
    };
    struct Case {
        const char* what;
        bool inUpdate;
        bool fromStartFrame;
        int framesToEnd;  // counting the frame it is started in, or the next one when started between
    };
    // An Update start costs one extra frame, 1 + 30 = 31, unless its own frame is counted. Between
    // frames the next frame is the first one either way, so the option changes nothing there.
    const Case cases[] = {
        {"in an Update", true, false, 31},
        {"in an Update, counting that frame", true, true, 30},
        {"between frames, counting the start frame", false, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* o = w.CreateGameObject("o");
        if (c.inUpdate) {
            o->AddComponent<Starter>()->fromStartFrame = c.fromStartFrame;
        } else {
            Tween::MoveTo(*o, {6.0f, 0.0f, 0.0f}, 0.5f).FromStartFrame();
        }
        int frames = 0;
        // The limit of 100 frames turns a tween that does not arrive into a failed count instead
        // of an endless loop.
        while (o->position().x < 6.0f && frames < 100) {
            w.Step(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd);
    }
}

// An event runs once, in the frame the tween's time reaches it, after that frame's value is set; one at
// or past the end runs before the completion, and a stopped tween sends none.
TEST_F(TweenTest, AnEventRunsOnceWhenItsTimeComes) {
    struct Case {
        const char* what;
        float at;
        bool stopFirst;
        bool eventStops;
        std::vector<std::string> heard;
        int eventFrame;  // -1: never
    };
    // The tween takes 0.5 s, or 30 frames, so 0.25 s is reached in frame 15. An event time of 2 s
    // is not waited for; it is brought forward to the end.
    const Case cases[] = {
        {"half-way", 0.25f, false, false, {"event", "done"}, 15},
        {"at the end", 0.5f, false, false, {"event", "done"}, 30},
        {"past the end", 2.0f, false, false, {"event", "done"}, 30},
        {"stopped before", 0.25f, true, false, {}, -1},
        {"the event stops it", 0.25f, false, true, {"event"}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* o = w.CreateGameObject("o");
        std::vector<std::string> heard;
        int frame = 0;
        int eventFrame = -1;
        float xAtEvent = -1.0f;
        TweenHandle tween = Tween::MoveTo(*o, {6.0f, 0.0f, 0.0f}, 0.5f);
        tween.OnComplete([&] { heard.push_back("done"); }).Event(c.at, [&, o] {
            heard.push_back("event");
            // The callback refers to the same variable that the stepping loop counts with, so it
            // records the number of the frame that is running.
            eventFrame = frame;
            xAtEvent = o->position().x;
            // Stops the tween from inside its own event. The system must notice this on return and
            // go no further, or "done" would be heard as well.
            if (c.eventStops) Tween::StopAll(*o);
        });
        if (c.stopFirst) tween.Stop();
        // Ten frames more than the tween needs, so an event or a completion that ran twice would
        // show up in the list.
        for (frame = 1; frame <= 40; ++frame) w.Step(kFrame);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(eventFrame, c.eventFrame);
        if (eventFrame > 0) {
            // At frame 15 the object should be at 6 x 15 / 30 = 3, the value for that very frame.
            // For events at or past the end it is already at 6.
            EXPECT_NEAR(xAtEvent, 6.0f * std::min(eventFrame / 30.0f, 1.0f), 1e-4f);
        }
    }
}

// An anchored position is its own property: moving the object's position leaves its tween running.
TEST_F(TweenTest, AnAnchoredMoveAndAPositionMoveRunTogether) {
    auto* rt = object->AddComponent<RectTransform>();
    int done = 0;
    Tween::AnchorTo(*rt, {10.0f, 20.0f}, 0.5f).OnComplete([&] { ++done; });
    Tween::MoveTo(*object, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { ++done; });
    // Both tweens belong to one object and start together. If they were taken for the same
    // property, the second would replace the first and just one completion would be counted.
    Frames(30);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(rt->anchoredPosition.x, 10.0f);
    EXPECT_EQ(rt->anchoredPosition.y, 20.0f);
    EXPECT_EQ(object->position().x, 1.0f);
}

TEST_F(TweenTest, WaitsForItsDelayAndReadsTheStartThen) {
    // The system is added to the world when the first tween is started, so code that looks it up
    // must expect null before that.
    EXPECT_EQ(world.GetSystem<TweenSystem>(), nullptr);
    EXPECT_FALSE(Tween::IsTweening(*object));
    EXPECT_EQ(world.GetSystem<TweenSystem>(), nullptr) << "asking adds no system";

    Tween::MoveTo(*object, {10.0f, 0.0f, 0.0f}, 0.5f).Delay(0.5f);
    ASSERT_NE(world.GetSystem<TweenSystem>(), nullptr);
    EXPECT_TRUE(Tween::IsTweening(*object)) << "a waiting tween counts";
    Frames(15);
    object->SetPosition({4.0f, 0.0f, 0.0f});  // moved by something else while it waits
    // 29 frames in all, one short of the 0.5 s wait. The position set from outside is untouched,
    // so a waiting tween does not write to the object.
    Frames(14);
    EXPECT_EQ(object->position().x, 4.0f);
    Frames(1 + 15);  // the wait is over, then half way
    // Half-way from 4 to 10 is 7. Had the start been read when the tween was created, at 0, it
    // would be 5. The tolerance of 0.05 is well below one frame's movement of 0.2.
    EXPECT_NEAR(object->position().x, 7.0f, 0.05f);
    Frames(15);
    EXPECT_EQ(object->position().x, 10.0f);
}

TEST_F(TweenTest, ScaledTweensFollowTheTimeScaleAndRealTimeOnesDoNot) {
    struct Case {
        float timeScale;
        bool realTime;
        float xAfterOneSecond;
    };
    const Case cases[] = {
        {1.0f, false, 10.0f}, {0.5f, false, 5.0f}, {0.0f, false, 0.0f},
        {0.0f, true, 10.0f},  {0.5f, true, 10.0f}, {3.0f, true, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.realTime ? "real" : "scaled") + " at " + std::to_string(c.timeScale));
        World w;
        GameObject* o = w.CreateGameObject("o");
        w.time().SetTimeScale(c.timeScale);
        Tween::MoveTo(*o, {10.0f, 0.0f, 0.0f}, 1.0f).RealTime(c.realTime);
        // One second of real time. A scale of 0.5 gives a scaled tween half of that, so it is at 5
        // of 10, while a real-time tween has arrived.
        for (int i = 0; i < 60; ++i) w.Step(kFrame);
        EXPECT_NEAR(o->position().x, c.xAfterOneSecond, 0.01f);
    }
}

TEST_F(TweenTest, LoopsRestartOrComeBack) {
    struct Check {
        int frame;  // since the start
        float x;
    };
    struct Case {
        const char* label;
        LoopType loop;
        // The count is passes for Loop and round trips for PingPong; -1 goes on without end. With
        // None it has no effect, so the 5 in the first case still ends after one pass.
        int count;
        std::vector<Check> checks;
        int endFrame;  // -1: still running after the last check
        float endX;
    };
    // Linear over 0.5 s (30 frames) from 0 to 10.
    const Case cases[] = {
        {"once", LoopType::None, 5, {{15, 5.0f}}, 30, 10.0f},
        {"ping-pong once", LoopType::PingPong, 1, {{15, 5.0f}, {45, 5.0f}, {52, 10.0f * 8 / 30}}, 60, 0.0f},
        {"loop twice", LoopType::Loop, 2, {{15, 5.0f}, {45, 5.0f}, {38, 10.0f * 8 / 30}}, 60, 10.0f},
        {"ping-pong forever", LoopType::PingPong, -1, {{15, 5.0f}, {75, 5.0f}, {615, 5.0f}}, -1, 0.0f},
        {"loop forever", LoopType::Loop, -1, {{15, 5.0f}, {605, 10.0f / 6}}, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        GameObject* o = w.CreateGameObject("o");
        int completions = 0;
        Tween::MoveTo(*o, {10.0f, 0.0f, 0.0f}, 0.5f).Loop(c.loop, c.count).OnComplete([&] { ++completions; });
        // The table lists some later frames before earlier ones, and the world can only be stepped
        // forward. A sorted copy is walked instead, as the cases themselves are const.
        std::vector<Check> checks = c.checks;
        std::sort(checks.begin(), checks.end(),
                  [](const Check& a, const Check& b) { return a.frame < b.frame; });
        int frame = 0;
        for (const Check& check : checks) {
            // Continues from the last check, so the frame number is counted from the start and not
            // from the previous check. Frame 615 of the endless ping-pong is ten round trips of 60
            // frames plus 15, which gives 5 again.
            for (; frame < check.frame; ++frame) w.Step(kFrame);
            EXPECT_NEAR(o->position().x, check.x, 1e-3f) << "frame " << check.frame;
        }
        if (c.endFrame < 0) {
            EXPECT_TRUE(Tween::IsTweening(*o));
            EXPECT_EQ(completions, 0);
            continue;
        }
        // Stops one frame before the end to show that the tween is still running; the single step
        // after it must finish it.
        for (; frame < c.endFrame - 1; ++frame) w.Step(kFrame);
        EXPECT_TRUE(Tween::IsTweening(*o));
        w.Step(kFrame);
        // A ping-pong ends where it began, exactly at 0, while a loop ends on its target.
        EXPECT_EQ(o->position().x, c.endX);
        EXPECT_FALSE(Tween::IsTweening(*o));
        // The completion belongs to the whole tween: two passes or a round trip still report once.
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, CompletionRunsOnceAfterTheFinalValueIsSet) {
    std::vector<float> seen;
    bool inFrame = false;
    Tween::MoveTo(*object, {2.0f, 3.0f, 0.0f}, 0.25f).Ease("easeOutQuad").OnComplete([&] {
        seen.push_back(object->position().y);
        // Records that the callback is made while the world is stepping, so whatever a completion
        // changes happens in the middle of a frame.
        inFrame = world.inFrame();
    });
    // The tween ends after 15 frames; the other 45 would reveal a completion that is called again.
    Frames(60);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 3.0f);
    EXPECT_TRUE(inFrame);
}

TEST_F(TweenTest, ACompletionCanStartTheNextTweenOfTheSameObject) {
    int firstDone = 0;
    int secondDone = 0;
    Tween::MoveTo(*object, {4.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
        ++firstDone;
        // Started while the system is still working through the tweens of frame 30, so it must
        // cope with new ones being added from a callback. The new tween counts from frame 31 and
        // ends in frame 60.
        Tween::MoveTo(*object, {4.0f, 8.0f, 0.0f}, 0.5f).OnComplete([&] { ++secondDone; });
    });
    Frames(30);
    EXPECT_EQ(firstDone, 1);
    EXPECT_TRUE(Tween::IsTweening(*object));
    Frames(15);
    EXPECT_EQ(object->position().x, 4.0f) << "the second starts where the first ended";
    EXPECT_NEAR(object->position().y, 4.0f, 1e-3f);
    Frames(15);
    EXPECT_EQ(object->position().y, 8.0f);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 1);
}

// A second move waiting exactly as long as the first lasts takes over in the frame the first ends, so
// both complete; a move that starts while another runs replaces it.
TEST_F(TweenTest, TheNewestMoveOfAnObjectWins) {
    std::vector<std::string> done;
    Tween::MoveTo(*object, {5.0f, 0.0f, 0.0f}, 0.3f).OnComplete([&] { done.push_back("first"); });
    // The first lasts 18 frames and the second waits 18. If the replacement came before the first
    // one's completion in that shared frame, "first" would be missing from the list.
    Tween::MoveTo(*object, {5.0f, 5.0f, 0.0f}, 0.3f).Delay(0.3f).OnComplete([&] {
        done.push_back("second");
    });
    Frames(FramesFor(0.6));
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(object->position().x, 5.0f);
    EXPECT_EQ(object->position().y, 5.0f);

    done.clear();
    Tween::MoveTo(*object, {-5.0f, 5.0f, 0.0f}, 1.0f).OnComplete([&] { done.push_back("left"); });
    Tween::ScaleTo(*object, {2.0f, 2.0f, 1.0f}, 1.0f).OnComplete([&] { done.push_back("scale"); });
    Frames(30);
    // Replaces the move to the left half-way, at x = 0, so "left" is not heard. The scale tween
    // started with it has 30 frames to go and finishes before this one, which sets the order of
    // the list.
    Tween::MoveTo(*object, {5.0f, -5.0f, 0.0f}, 1.0f).OnComplete([&] { done.push_back("down"); });
    Frames(61);
    EXPECT_EQ(object->position().x, 5.0f);
    EXPECT_EQ(object->position().y, -5.0f);
    EXPECT_EQ(object->localScale().x, 2.0f) << "another property is left alone";
    EXPECT_EQ(done, (std::vector<std::string>{"scale", "down"}));
}

TEST_F(TweenTest, StoppingCancelsWithoutCompletion) {
    GameObject* bystander = world.CreateGameObject("bystander");
    int completions = 0;
    Tween::MoveTo(*object, {10.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++completions; });
    // Still waiting for its first 6 frames, then running when StopAll is called; both tweens of
    // the object must end, as it is not limited to one property.
    Tween::ScaleTo(*object, {3.0f, 3.0f, 1.0f}, 1.0f).Delay(0.1f).OnComplete([&] { ++completions; });
    TweenHandle single =
        Tween::MoveTo(*bystander, {0.0f, 9.0f, 0.0f}, 1.0f).OnComplete([&] { ++completions; });
    TweenHandle kept = Tween::ScaleTo(*bystander, {2.0f, 2.0f, 1.0f}, 1.0f);
    Frames(30);
    Tween::StopAll(*object);
    // Stops one tween by its handle. The scale tween of the same object goes on and reaches its
    // target, which the check on kept and on the scale shows.
    single.Stop();
    EXPECT_FALSE(Tween::IsTweening(*object));
    EXPECT_FALSE(single.active());
    EXPECT_TRUE(kept.active());
    // Kept for comparison after 90 more frames: a stopped tween leaves the object where it is,
    // neither jumping to the target nor going back.
    const Vector3 stoppedAt = object->position();
    const float bystanderY = bystander->position().y;
    Frames(90);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(object->position(), stoppedAt);
    EXPECT_EQ(bystander->position().y, bystanderY);
    EXPECT_EQ(bystander->localScale().x, 2.0f);
    EXPECT_FALSE(kept.active());
    single.Ease("easeOutExpo").Delay(1.0f).Stop();  // a spent handle is harmless
}

TEST_F(TweenTest, ADestroyedObjectsTweensEndSilently) {
    GameObject* child = world.CreateGameObject("child", object);
    int completions = 0;
    Tween::MoveTo(*object, {10.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { ++completions; });
    // The child is not destroyed by name. Destroying its parent at frame 15 takes it along, and
    // its tween must end just as quietly.
    Tween::ScaleTo(*child, {2.0f, 2.0f, 1.0f}, 0.5f).OnComplete([&] { ++completions; });
    // An object destroyed by its own completion.
    GameObject* self = world.CreateGameObject("self");
    Tween::MoveBy(*self, {1.0f, 0.0f, 0.0f}, 0.2f).OnComplete([&] {
        world.Destroy(self);
        // The object is already marked for destruction but still exists until the frame is over,
        // so the call is valid. The tween it starts must be dropped without a completion.
        Tween::MoveBy(*self, {1.0f, 0.0f, 0.0f}, 0.2f).OnComplete([&] { ++completions; });
    });
    // One destroyed just before its tween's last frame: still there during that frame, but done with.
    GameObject* late = world.CreateGameObject("late");
    Tween::MoveTo(*late, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { ++completions; });
    Frames(15);
    world.Destroy(object);
    // Frame 29 of the 30 that the late object's tween needs, so its completion would be due in the
    // very next frame.
    Frames(14);
    world.Destroy(late);
    Frames(60);
    EXPECT_EQ(completions, 0);
    // Zero shows that the ended tweens were also removed from the system, not merely kept silent.
    EXPECT_EQ(TweenSystem::Of(world).activeCount(), 0u);
    // A world torn down with tweens running.
    World other;
    // 5 s against a single frame of stepping, so the tween is still running when the world goes
    // out of scope. The callback refers to a local declared earlier, which is still alive at that
    // point.
    Tween::MoveTo(*other.CreateGameObject("o"), {1.0f, 1.0f, 0.0f}, 5.0f).OnComplete([&] { ++completions; });
    other.Step(kFrame);
}

TEST_F(TweenTest, AnInactiveObjectsTweensWait) {
    Tween::MoveTo(*object, {6.0f, 0.0f, 0.0f}, 0.5f);
    Frames(15);
    object->SetActive(false);
    // Twice the tween's whole length. If time went on counting while the object is inactive, the
    // tween would be over when the object comes back.
    Frames(60);
    object->SetActive(true);
    // 15 frames before the pause and 14 after it make 29 of 30, so x is 5.8 and one more frame
    // completes the move.
    Frames(14);
    EXPECT_NEAR(object->position().x, 6.0f * 29.0f / 30.0f, 1e-3f) << "it carries on where it stopped";
    Frames(1);
    EXPECT_EQ(object->position().x, 6.0f);
}

}  // namespace
}  // namespace engine
