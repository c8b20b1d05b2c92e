#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Tween.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {
class Image;
}

namespace pimoly {

// Moves a screen element between its states with the engine's tweens, in real time, so screens move while
// the game is frozen: "appear" brings it in from `away` (an offset from its place) and, with `pop`, grows it
// from nothing; "disappear" sends it back the same way and stays there; "start" carries it from wherever it
// stands to its place; "idle" stands at its place. "appear" and "start" end in "idle". Every enable starts
// the entry state afresh. A trigger is taken at once when the current state leads to it (for a menu part
// idle or disappear to appear and idle or appear to disappear, for a shop element appear or idle to
// disappear, for a widget idle or start to start); any other is dropped, as is one on a hidden element. Its
// place is fixed, so nothing else should lay the element out.
class SlideMotion : public engine::Component {
  public:
    // The entry state, the lengths and the leaving ease of one kind of element.
    struct Timing {
        const char* entry;
        float appearSeconds;
        float disappearSeconds;
        float eventAt;  // into "disappear", for the event
        const char* disappearEase;
    };
    static const Timing kMenuPart;
    static const Timing kIngameWidget;
    static const Timing kShopPop;

    // With an event name, `eventAt` into "disappear" sends it to the element's components (the exit's
    // last keyframe).
    SlideMotion(const Timing& timing, engine::Vector2 rest, engine::Vector2 away, bool pop,
                const char* disappearEvent);

    void SetTrigger(std::string_view state);
    // Takes back a trigger whose state has not begun moving yet.
    void ResetTrigger(std::string_view state);
    // A trigger taken this frame, before the tweens moved.
    bool IsTriggerSet(std::string_view state) const;
    const std::string& currentState() const { return *state_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void Enter(const std::string& state);

    const Timing& timing_;
    engine::Vector2 rest_;
    engine::Vector2 away_;
    bool pop_;
    const char* disappearEvent_;
    const std::string* state_;
    const std::string* before_;  // the state a trigger left
    const std::string* triggered_ = nullptr;
    engine::TweenHandle move_;
};

// A beat on an element while enabled (the best caption once the best is beaten, the bonus run's warning):
// its scale swings 12% either way once every kPeriod seconds of real time, from the start each time it is
// enabled, and rests at 1 while disabled. Its clock takes a frame's step once per frame, the frame it is
// enabled in included, as the frame loop's animations do.
class PulseMotion : public engine::Component {
  public:
    static constexpr float kPeriod = 0.8f;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    void Step();
    void Show();

    float time_ = 0.0f;  // within the current beat
    int beats_ = 0;
    int64_t steppedFrame_ = -1;
};

// Plays a clip of the element's timeline every time the element is shown: a notice that pops in.
class ClipOnEnable : public engine::Component {
  public:
    void OnEnable() override;
    std::string clip;
};

// Shows an image only while a component (its animation) is enabled, and, given a filled image under it,
// only over the part that image fills.
class ShownWhileEnabled : public engine::Component {
  public:
    void LateUpdate() override;
    engine::Ref<engine::Component> source;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> fillFrom;
};

// Adds the motion: a menu part ("idle" at the start, "appear" and "disappear" on their triggers), an
// in-game widget ("start" whenever it is enabled or triggered) or a shop element (pops in on every enable,
// shrinks away on "disappear"); its place is where it stands now.
SlideMotion* AddSlideMotion(engine::GameObject& object, const SlideMotion::Timing& timing,
                            engine::Vector2 away, bool pop, const char* disappearEvent = nullptr);

}  // namespace pimoly
