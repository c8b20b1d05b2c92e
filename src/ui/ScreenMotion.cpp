#include "ui/ScreenMotion.h"

#include <cmath>
#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/animation/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"

namespace pimoly {

namespace {

// Looked up once: the motions run every frame.
float OutCubic(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeOutCubic");
    return ease ? ease(t) : t;
}
float InCubic(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeInCubic");
    return ease ? ease(t) : t;
}
float OutBack(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeOutBack");
    return ease ? ease(t) : t;
}

}  // namespace

void SlideMotion::SetRest(engine::Vector2 rest) {
    rest_ = rest;
    restKnown_ = true;
}

void SlideMotion::LateUpdate() {
    auto* source = animator.get();
    auto* rt = gameObject().GetComponent<engine::RectTransform>();
    if (!source || !rt) return;
    const std::string& state = source->currentState();
    const float t = source->normalizedTime();
    const bool entered = state != state_ || t < lastTime_;
    if (entered) {
        from_ = rt->anchoredPosition;
        state_ = state;
    }
    lastTime_ = t;
    if (!restKnown_) {
        rest_ = rt->anchoredPosition;
        restKnown_ = true;
    }
    float scale = 1.0f;
    engine::Vector2 at = rest_;
    if (state == "appear") {
        const float k = 1.0f - OutCubic(t);
        at = {rest_.x + away.x * k, rest_.y + away.y * k};
        if (pop) scale = OutBack(t);
    } else if (state == "disappear") {
        const float k = InCubic(t);
        at = {rest_.x + away.x * k, rest_.y + away.y * k};
        if (pop) scale = 1.0f - k;
    } else if (state == "start") {
        const float k = OutBack(t);
        at = {from_.x + (rest_.x - from_.x) * k, from_.y + (rest_.y - from_.y) * k};
        if (pop) scale = OutBack(t);
    }
    // Idle elements stand still: touch them only when something moves.
    if (rt->anchoredPosition.x != at.x || rt->anchoredPosition.y != at.y) rt->anchoredPosition = at;
    if (gameObject().localScale().x != scale) gameObject().SetLocalScale({scale, scale, 1.0f});
}

void PulseMotion::LateUpdate() {
    auto* source = animator.get();
    float scale = 1.0f;
    if (source && source->isActiveAndEnabled()) {
        const float t = source->normalizedTime();
        scale = 1.0f + 0.12f * std::sin(t * 6.2831853f);
    }
    if (gameObject().localScale().x != scale) gameObject().SetLocalScale({scale, scale, 1.0f});
}

void ClipOnEnable::OnEnable() {
    if (auto* timeline = gameObject().GetComponent<engine::TimelineAnimation>())
        timeline->SetAnimation(0, clip, false);
}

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

std::shared_ptr<const engine::AnimatorController> PulseController(
    std::shared_ptr<const engine::SpriteAtlas> atlas) {
    return engine::AnimatorController::Parse(R"({
  "entry": "pulse",
  "states": [ { "name": "pulse", "loop": true, "frames": [{ "sprite": "ui_sparkle", "duration": 0.8 }] } ] })",
                                             std::move(atlas));
}

std::shared_ptr<const engine::AnimatorController> MenuPartController(
    std::shared_ptr<const engine::SpriteAtlas> atlas, const char* disappearEvent) {
    const std::string events =
        disappearEvent ? std::string(R"(, "events": [{ "frame": 1, "name": ")") + disappearEvent + R"(" }])"
                       : "";
    // The frames only time the states; a UI element has no sprite renderer for them to show.
    const std::string json = R"({
  "entry": "idle",
  "states": [
    { "name": "idle", "fps": 1, "frames": ["ui_sparkle"] },
    { "name": "appear", "loop": false, "frames": [{ "sprite": "ui_sparkle", "duration": 0.35 }] },
    { "name": "disappear", "loop": false,
      "frames": [{ "sprite": "ui_sparkle", "duration": 0.42 }, { "sprite": "ui_sparkle", "duration": 0.03 }])" +
                             events + R"( } ],
  "transitions": [
    { "from": "appear", "exit": true, "to": "idle" },
    { "from": "idle", "trigger": "appear", "to": "appear" },
    { "from": "disappear", "trigger": "appear", "to": "appear" },
    { "from": "idle", "trigger": "disappear", "to": "disappear" },
    { "from": "appear", "trigger": "disappear", "to": "disappear" } ] })";
    return engine::AnimatorController::Parse(json, std::move(atlas));
}

std::shared_ptr<const engine::AnimatorController> IngameWidgetController(
    std::shared_ptr<const engine::SpriteAtlas> atlas) {
    return engine::AnimatorController::Parse(R"({
  "entry": "start",
  "states": [
    { "name": "start", "loop": false, "frames": [{ "sprite": "ui_sparkle", "duration": 0.5 }] },
    { "name": "idle", "fps": 1, "frames": ["ui_sparkle"] } ],
  "transitions": [
    { "from": "start", "exit": true, "to": "idle" },
    { "from": "idle", "trigger": "start", "to": "start" },
    { "from": "start", "trigger": "start", "to": "start" } ] })",
                                             std::move(atlas));
}

engine::Animator* AddSlideMotion(engine::GameObject& object,
                                 std::shared_ptr<const engine::AnimatorController> controller,
                                 engine::Vector2 away, bool pop) {
    auto* animator = object.AddComponent<engine::Animator>();
    // UI time: screens move while the game is frozen too.
    animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    animator->SetController(std::move(controller));
    auto* motion = object.AddComponent<SlideMotion>();
    motion->animator = animator;
    // Its place is where it was built, whatever moves it before it first shows.
    if (auto* rt = object.GetComponent<engine::RectTransform>()) motion->SetRest(rt->anchoredPosition);
    motion->away = away;
    motion->pop = pop;
    return animator;
}

}  // namespace pimoly
