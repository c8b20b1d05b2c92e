// The screens' slide motions in a bare world: which triggers they take, how long their states last and
// when the closing's event is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "ui/ScreenMotion.h"

namespace {

using engine::Vector2;
using pimoly::SlideMotion;

constexpr double kFrame = 1.0 / 60.0;

// Hears the closing's event.
class Listener : public engine::Component {
  public:
    const engine::MessageTable& Messages() const override {
        static const engine::MessageTable table =
            engine::MessageTable::For<Listener>({{"Ended", &Listener::Ended}});
        return table;
    }
    void Ended() { heardAt.push_back(world().time().frameCount()); }
    std::vector<int64_t> heardAt;
};

struct Element {
    engine::GameObject* object;
    engine::RectTransform* rt;
    SlideMotion* motion;
    Listener* listener;
};

Element Make(engine::World& world, const SlideMotion::Timing& timing, bool hidden) {
    auto* o = world.CreateGameObject("part");
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = {10.0f, 20.0f};
    auto* listener = o->AddComponent<Listener>();
    if (hidden) o->SetActive(false);
    auto* motion = pimoly::AddSlideMotion(*o, timing, {0.0f, 100.0f}, true, "Ended");
    return {o, rt, motion, listener};
}

TEST(SlideMotion, TakesTheTriggersItsStateLeadsToAndTimesItsStates) {
    struct Case {
        const char* what;
        const SlideMotion::Timing* timing;
        bool hidden;  // when the trigger comes
        const char* trigger;
        const char* state;  // right after the trigger
        int framesInState;  // until it settles in idle; -1: it stays in its state
    };
    const Case cases[] = {
        {"a menu part stands idle", &SlideMotion::kMenuPart, false, nullptr, "idle", -1},
        {"a menu part appears", &SlideMotion::kMenuPart, false, "appear", "appear", 21},
        {"a menu part leaves and stays away", &SlideMotion::kMenuPart, false, "disappear", "disappear", -1},
        {"a menu part has no start", &SlideMotion::kMenuPart, false, "start", "idle", -1},
        {"a hidden part drops its trigger", &SlideMotion::kMenuPart, true, "disappear", "idle", -1},
        {"a widget starts on its own", &SlideMotion::kIngameWidget, false, nullptr, "start", 30},
        {"a widget starts again", &SlideMotion::kIngameWidget, false, "start", "start", 30},
        {"a shop element pops in", &SlideMotion::kShopPop, false, nullptr, "appear", 18},
        {"a shop element only leaves", &SlideMotion::kShopPop, false, "start", "appear", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        Element e = Make(world, *c.timing, c.hidden);
        world.Step(kFrame);
        if (c.trigger) e.motion->SetTrigger(c.trigger);
        e.object->SetActive(true);
        world.Step(kFrame);
        EXPECT_EQ(e.motion->currentState(), c.state);
        // Frames since the state began: at a taken trigger, or for the entry state when it was built.
        const bool taken = c.trigger && std::string(c.trigger) == c.state;
        int frames = taken ? 1 : 2;
        while (e.motion->currentState() == c.state && frames < 100) {
            world.Step(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesInState < 0 ? 100 : c.framesInState);
        if (c.framesInState > 0) {
            EXPECT_EQ(e.rt->anchoredPosition.x, 10.0f);
            EXPECT_EQ(e.rt->anchoredPosition.y, 20.0f);
            EXPECT_EQ(e.object->localScale().x, 1.0f);
        }
    }
}

TEST(SlideMotion, TheClosingSendsItsEventOnceAndEndsAway) {
    struct Case {
        const SlideMotion::Timing* timing;
        int64_t eventFrame;  // counted from the frame of the trigger, which counts
        float scaleAtEnd;
    };
    const Case cases[] = {{&SlideMotion::kMenuPart, 26, 0.0f}, {&SlideMotion::kShopPop, 27, 0.0f}};
    for (const Case& c : cases) {
        engine::World world;
        Element e = Make(world, *c.timing, false);
        for (int i = 0; i < 40; ++i) world.Step(kFrame);
        const int64_t triggered = world.time().frameCount() + 1;
        e.motion->SetTrigger("disappear");
        for (int i = 0; i < 60; ++i) world.Step(kFrame);
        ASSERT_EQ(e.listener->heardAt.size(), 1u);
        EXPECT_EQ(e.listener->heardAt[0] - triggered + 1, c.eventFrame);
        EXPECT_EQ(e.motion->currentState(), "disappear");
        EXPECT_EQ(e.rt->anchoredPosition.y, 120.0f);
        EXPECT_EQ(e.object->localScale().x, c.scaleAtEnd);
    }
}

}  // namespace

// The beat's scale after a number of frames, counting the frame it was switched on in: what the frame
// loop's one-state animator gave it before it kept its own clock.
float BeatAfter(int frames) {
    const float t = static_cast<float>(frames) * static_cast<float>(kFrame) / pimoly::PulseMotion::kPeriod;
    return 1.0f + 0.12f * std::sin(t * 6.2831853f);
}

// Switches the beat on or off in its Update, as the HUD does when the best is beaten.
class BeatSwitch : public engine::Component {
  public:
    void Update() override {
        if (auto* b = beat.get(); b && b->enabled() != on) b->SetEnabled(on);
    }
    engine::Ref<pimoly::PulseMotion> beat;
    bool on = false;
};

TEST(PulseMotion, BeatsFromTheFrameItIsSwitchedOnInAndRestsWhileOff) {
    engine::World world;
    auto* o = world.CreateGameObject("caption");
    auto* switcher = o->AddComponent<BeatSwitch>();
    auto* beat = o->AddComponent<pimoly::PulseMotion>();
    beat->SetEnabled(false);
    switcher->beat = beat;
    world.Step(kFrame);
    EXPECT_EQ(o->localScale().x, 1.0f);

    switcher->on = true;
    for (int frame = 1; frame <= 60; ++frame) {  // across a whole beat and into the next
        world.Step(kFrame);
        ASSERT_FLOAT_EQ(o->localScale().x, BeatAfter(frame)) << "frame " << frame;
    }
    switcher->on = false;
    world.Step(kFrame);
    EXPECT_EQ(o->localScale().x, 1.0f);
    // Each time on, it starts again from the top of a beat.
    switcher->on = true;
    world.Step(kFrame);
    EXPECT_FLOAT_EQ(o->localScale().x, BeatAfter(1));
}
