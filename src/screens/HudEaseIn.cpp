/*
 * Moves screen elements from an offset or a smaller size to their resting state each time the
 * component is enabled. Slide and Pop fill the part list and record each rest position as they
 * find it, so they must run while the elements stand in place. OnEnable then starts both kinds:
 * slides are recomputed from the elapsed time every frame, pops are handed to tweens.
 */
#include "screens/HudEaseIn.h"

#include <algorithm>

#include "platform/World.h"
#include "platform/animation/Tween.h"
#include "platform/ui/RectTransform.h"

namespace pimoly {

namespace {

float OutCubic(float t) {
    static const engine::EaseFunction ease = engine::FindEase("easeOutCubic");
    // Without the named ease the motion is linear.
    return ease ? ease(t) : t;
}

}  // namespace

void HudEaseIn::Slide(std::initializer_list<const char*> names, engine::Vector2 away, float delay) {
    for (const char* name : names) {
        engine::GameObject* o = gameObject().Find(name);
        auto* rt = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        if (rt) parts_.push_back(Part{rt, rt->anchoredPosition, away, false, delay});
    }
}

void HudEaseIn::Pop(std::initializer_list<const char*> names, float delay) {
    for (const char* name : names) {
        engine::GameObject* o = gameObject().Find(name);
        auto* rt = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        if (rt) parts_.push_back(Part{rt, rt->anchoredPosition, {}, true, delay});
    }
}

void HudEaseIn::OnEnable() {
    elapsed_ = 0.0f;
    running_ = true;
    // Puts the slides at their offsets at once, so they do not show at rest before the first
    // LateUpdate.
    Pose(0.0f);
    // The pops are the engine's scale tweens in real time, so a frozen run does not hold them.
    for (const Part& p : parts_) {
        auto* rt = p.rect.get();
        if (!p.pop || !rt) continue;
        engine::GameObject& o = rt->gameObject();
        engine::Tween::StopAll(o);
        o.SetLocalScale({popFrom, popFrom, 1.0f});
        engine::Tween::ScaleTo(o, {1.0f, 1.0f, 1.0f}, duration).Ease("easeOutBack").Delay(p.delay).RealTime();
    }
}

// The huge time clamps each slide's progress to 1, which is its rest position. A pop's tween is
// stopped before its scale is set, or it could go on changing it.
void HudEaseIn::OnDisable() {
    // Hidden mid-way, everything goes back to its place for the next time.
    Pose(1.0e6f);
    for (const Part& p : parts_) {
        auto* rt = p.rect.get();
        if (!p.pop || !rt) continue;
        engine::Tween::StopAll(rt->gameObject());
        rt->gameObject().SetLocalScale({1.0f, 1.0f, 1.0f});
    }
    running_ = false;
}

void HudEaseIn::LateUpdate() {
    if (!running_) return;
    elapsed_ += world().time().unscaledDeltaTime();
    Pose(elapsed_);
    float end = 0.0f;
    for (const Part& p : parts_) end = std::max(end, p.delay + duration);
    if (elapsed_ >= end) running_ = false;
}

void HudEaseIn::Pose(float elapsed) {
    for (const Part& p : parts_) {
        auto* rt = p.rect.get();
        if (!rt || p.pop) continue;
        const float t = std::clamp((elapsed - p.delay) / duration, 0.0f, 1.0f);
        // The share of the offset still left: halfway through, the ease gives 0.875, so k is 0.125
        // and an offset of 200 has shrunk to 25.
        const float k = 1.0f - OutCubic(t);
        rt->anchoredPosition = {p.rest.x + p.away.x * k, p.rest.y + p.away.y * k};
    }
}

}  // namespace pimoly
