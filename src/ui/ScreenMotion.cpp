/*
 * Moves, scales and shows screen elements. SlideMotion is a small state machine: a trigger or an
 * enable goes through Enter, which stops the old tweens, sets the starting pose and launches new
 * ones whose completion returns the state to idle, except after "disappear". PulseMotion computes
 * its scale from its own clock instead of tweens, and the remaining components start a clip on
 * enable or copy visibility and fill from other components.
 */
#include "ui/ScreenMotion.h"

#include <cmath>
#include <string>

#include "platform/Time.h"
#include "platform/World.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/animation/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"

namespace pimoly {

namespace {

// States are compared by the address of these four strings, not by their text, so a state must
// come from StateNamed or from these constants.
const std::string kIdle = "idle";
const std::string kAppear = "appear";
const std::string kDisappear = "disappear";
const std::string kStart = "start";

// An unknown name falls back to idle. Since Leads accepts no move to idle, a misspelt trigger is
// dropped.
const std::string& StateNamed(std::string_view name) {
    for (const std::string* state : {&kAppear, &kDisappear, &kStart}) {
        if (*state == name) return *state;
    }
    return kIdle;
}

// The triggers each kind of element takes, by its entry state, and the states they are taken from: a
// widget only starts (again); a menu part comes and goes; a shop element only leaves.
bool Leads(const std::string& entry, const std::string& from, const std::string& to) {
    if (&entry == &kStart) return &to == &kStart && (&from == &kIdle || &from == &kStart);
    if (&to == &kAppear) return &entry == &kIdle && (&from == &kIdle || &from == &kDisappear);
    if (&to == &kDisappear) return &from == &kIdle || &from == &kAppear;
    return false;
}

constexpr float kStartSeconds = 0.5f;

}  // namespace

// Each eventAt is shorter than its disappearSeconds, so the event goes out while the element is
// still leaving: at 0.42 s of 0.45 s for a menu part.
const SlideMotion::Timing SlideMotion::kMenuPart{"idle", 0.35f, 0.45f, 0.42f, "easeInCubic"};
const SlideMotion::Timing SlideMotion::kIngameWidget{"start", 0.35f, 0.45f, 0.42f, "easeInCubic"};
// The closing lasts longer than the 0.3 s the play button waits before equipping the skin, since the
// shop's timed sequences stop when the shop hides.
const SlideMotion::Timing SlideMotion::kShopPop{"appear", 0.3f, 0.47f, 0.45f, "easeInQuad"};

SlideMotion::SlideMotion(const Timing& timing, engine::Vector2 rest, engine::Vector2 away, bool pop,
                         const char* disappearEvent)
    : timing_(timing),
      rest_(rest),
      away_(away),
      pop_(pop),
      disappearEvent_(disappearEvent),
      state_(&StateNamed(timing.entry)),
      before_(state_) {}

// The old state is saved first because Enter overwrites it, and triggered_ is set last because
// Enter clears it.
void SlideMotion::SetTrigger(std::string_view name) {
    const std::string& state = StateNamed(name);
    if (!isActiveAndEnabled() || !Leads(StateNamed(timing_.entry), *state_, state)) return;
    const std::string* before = state_;
    Enter(state);
    before_ = before;
    triggered_ = &state;
}

// Restores the state's name but not the pose, which stays as Enter set it. For idle to "disappear"
// that is the resting place at full scale, so nothing jumps.
void SlideMotion::ResetTrigger(std::string_view name) {
    if (!IsTriggerSet(name)) return;
    engine::Tween::StopAll(gameObject());
    state_ = before_;
    triggered_ = nullptr;
}

bool SlideMotion::IsTriggerSet(std::string_view name) const {
    return triggered_ && *triggered_ == name && move_.active() && !move_.started();
}

void SlideMotion::OnEnable() {
    Enter(StateNamed(timing_.entry));
}

void SlideMotion::OnDisable() {
    engine::Tween::StopAll(gameObject());
    triggered_ = nullptr;
}

// Old tweens are stopped first, or they would go on writing the same position and scale as the new
// ones. Without a RectTransform the state still changes, but nothing moves.
void SlideMotion::Enter(const std::string& state) {
    engine::Tween::StopAll(gameObject());
    state_ = &state;
    triggered_ = nullptr;
    move_ = {};
    auto* rt = gameObject().GetComponent<engine::RectTransform>();
    if (!rt) return;
    const engine::Vector2 away{rest_.x + away_.x, rest_.y + away_.y};
    const auto scaleTo = [this](float scale) { gameObject().SetLocalScale({scale, scale, 1.0f}); };
    if (&state == &kIdle) {
        rt->anchoredPosition = rest_;
        scaleTo(1.0f);
        return;
    }
    float seconds = kStartSeconds;
    engine::Vector2 to = rest_;
    const char* ease = "easeOutBack";
    const char* scaleEase = "easeOutBack";
    // With pop, "appear" and "start" grow from 0 to 1. Without it both ends are 1, and the scale
    // tween below is skipped.
    float scaleFrom = pop_ ? 0.0f : 1.0f;
    float scaleEnd = 1.0f;
    if (&state == &kAppear) {
        seconds = timing_.appearSeconds;
        rt->anchoredPosition = away;
        ease = "easeOutCubic";
    } else if (&state == &kDisappear) {
        seconds = timing_.disappearSeconds;
        rt->anchoredPosition = rest_;
        to = away;
        ease = scaleEase = timing_.disappearEase;
        scaleFrom = 1.0f;
        scaleEnd = pop_ ? 0.0f : 1.0f;
    }
    // "start" carries the element from where it stands when its tween begins.
    scaleTo(scaleFrom);
    move_ = engine::Tween::AnchorTo(*rt, to, seconds).Ease(ease).RealTime().FromStartFrame();
    // "disappear" gets no completion handler, so the state remains there until a trigger or the
    // next enable.
    if (&state == &kDisappear) {
        if (disappearEvent_)
            move_.Event(timing_.eventAt, [this] { gameObject().SendMessage(disappearEvent_); });
    } else {
        move_.OnComplete([this] { state_ = &kIdle; });
    }
    if (scaleFrom != scaleEnd) {
        engine::Tween::ScaleTo(gameObject(), {scaleEnd, scaleEnd, 1.0f}, seconds)
            .Ease(scaleEase)
            .RealTime()
            .FromStartFrame();
    }
}

// Resetting steppedFrame_ to -1 lets Step count the enabling frame at once; a LateUpdate in that
// same frame then adds nothing.
void PulseMotion::OnEnable() {
    time_ = 0.0f;
    beats_ = 0;
    steppedFrame_ = -1;
    Step();
    Show();
}

void PulseMotion::OnDisable() {
    if (gameObject().localScale().x != 1.0f) gameObject().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void PulseMotion::LateUpdate() {
    Step();
    Show();
}

void PulseMotion::Step() {
    const engine::Time& clock = world().time();
    if (steppedFrame_ == clock.frameCount()) return;
    steppedFrame_ = clock.frameCount();
    const float step = clock.unscaledDeltaTime();
    // A non-finite step counts as zero, since an infinite time_ would never leave the loop below.
    time_ += std::isfinite(step) ? step : 0.0f;
    // A long frame may span several beats: a step of 2.0 s from zero counts two and leaves 0.4 s.
    while (time_ >= kPeriod) {
        time_ -= kPeriod;
        ++beats_;
    }
}

// At 0.2 s into a beat the sine peaks and the scale is 1.12; at 0.6 s it is 0.88.
void PulseMotion::Show() {
    const float t = static_cast<float>(beats_) + time_ / kPeriod;
    const float scale = 1.0f + 0.12f * std::sin(t * 6.2831853f);
    if (gameObject().localScale().x != scale) gameObject().SetLocalScale({scale, scale, 1.0f});
}

void ClipOnEnable::OnEnable() {
    if (auto* timeline = gameObject().GetComponent<engine::TimelineAnimation>())
        timeline->SetAnimation(0, clip, false);
}

// Hides through alpha, not by deactivating the object. The fill is copied again each frame so that
// it follows the image underneath, and without fillFrom the picture keeps its own fill settings.
void ShownWhileEnabled::LateUpdate() {
    auto* picture = image.get();
    if (!picture) return;
    const auto* animation = source.get();
    picture->color.a = animation && animation->isActiveAndEnabled() ? 1.0f : 0.0f;
    if (const auto* under = fillFrom.get()) {
        picture->type = under->type;
        picture->fillMethod = under->fillMethod;
        picture->fillOrigin = under->fillOrigin;
        picture->fillAmount = under->fillAmount;
    }
}

// The current anchored position becomes the resting place, so lay the element out before calling
// this.
SlideMotion* AddSlideMotion(engine::GameObject& object, const SlideMotion::Timing& timing,
                            engine::Vector2 away, bool pop, const char* disappearEvent) {
    const auto* rt = object.GetComponent<engine::RectTransform>();
    const engine::Vector2 rest = rt ? rt->anchoredPosition : engine::Vector2{};
    return object.AddComponent<SlideMotion>(timing, rest, away, pop, disappearEvent);
}

}  // namespace pimoly
