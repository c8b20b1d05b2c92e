/*
 * Lays animated values over an element's position, scale, alpha and sprite without losing what was
 * there before. For each of them Apply remembers a rest value and the value it last wrote. If the
 * element still holds the written value, the rest stands; if not, something else changed it and
 * the new value becomes the rest. OnEnable collects the targets that Apply works on every
 * LateUpdate, and OnDisable hands the rest values back.
 */
#include "platform/ui/UiTimelinePose.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/animation/TimelineAnimation.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

namespace {

// NaN marks a property without a value, since 0 and 1 are both real poses. It never equals itself,
// so test it with Animated, not with ==.
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

bool Animated(float value) {
    return !std::isnan(value);
}

}  // namespace

void TimelinePose::OnEnable() {
    animation_ = gameObject().GetComponent<TimelineAnimation>();
    rect_ = gameObject().GetComponent<RectTransform>();
    image_ = gameObject().GetComponent<Image>();
    fades_.clear();
    // The list is taken once per enable, so a graphic added below later is not faded until the
    // next one.
    for (auto* graphic : gameObject().GetComponentsInChildren<Graphic>(true)) fades_.push_back({graphic});
}

void TimelinePose::LateUpdate() {
    Apply();
}

void TimelinePose::OnDisable() {
    Restore();
}

void TimelinePose::Apply() {
    const TimelineAnimation* animation = animation_.get();
    auto value = [animation](const char* property) {
        return animation ? animation->Value(property, kUnset) : kUnset;
    };

    if (auto* rect = rect_.get()) {
        // Offsets start from the rest, so they don't pile up: rest x 100 with offsets 10 and then
        // 15 gives 110 and then 115. If layout code writes 200 in between, the next result is 215.
        if (!positionPosed_ || rect->anchoredPosition != writtenPosition_)
            restPosition_ = rect->anchoredPosition;
        const float x = value("x");
        const float y = value("y");
        if (Animated(x) || Animated(y)) {
            writtenPosition_ = {restPosition_.x + (Animated(x) ? x : 0.0f),
                                restPosition_.y + (Animated(y) ? y : 0.0f)};
            rect->anchoredPosition = writtenPosition_;
            positionPosed_ = true;
        } else if (positionPosed_) {
            rect->anchoredPosition = restPosition_;
            positionPosed_ = false;
        }
    }

    GameObject& object = gameObject();
    if (!scalePosed_ || object.localScale() != writtenScale_) restScale_ = object.localScale();
    const float scale = value("scale");
    const float scaleX = value("scaleX");
    const float scaleY = value("scaleY");
    if (Animated(scale) || Animated(scaleX) || Animated(scaleY)) {
        // The factors combine: from a rest of 1, scale 2 with scaleX 0.5 gives x = 1 and y = 2. z
        // keeps its rest value.
        const float both = Animated(scale) ? scale : 1.0f;
        writtenScale_ = {restScale_.x * both * (Animated(scaleX) ? scaleX : 1.0f),
                         restScale_.y * both * (Animated(scaleY) ? scaleY : 1.0f), restScale_.z};
        object.SetLocalScale(writtenScale_);
        scalePosed_ = true;
    } else if (scalePosed_) {
        object.SetLocalScale(restScale_);
        scalePosed_ = false;
    }

    const float alpha = value("alpha");
    for (Fade& fade : fades_) {
        auto* graphic = fade.graphic.get();
        if (!graphic) continue;
        if (!fade.posed || graphic->color.a != fade.written) fade.rest = graphic->color.a;
        if (Animated(alpha)) {
            // The clamp means a clip can dim a graphic but never lift it above its rest alpha.
            fade.written = fade.rest * std::clamp(alpha, 0.0f, 1.0f);
            graphic->color.a = fade.written;
            fade.posed = true;
        } else if (fade.posed) {
            graphic->color.a = fade.rest;
            fade.posed = false;
        }
    }

    if (auto* image = image_.get()) {
        // restSprite_ shares ownership, so the rest sprite stays alive while the image shows a
        // frame.
        if ((!framePosed_ || image->sprite.get() != writtenSprite_) && restSprite_ != image->sprite)
            restSprite_ = image->sprite;
        const float frame = value("frame");
        if (Animated(frame) && !frames.empty()) {
            const int last = static_cast<int>(frames.size()) - 1;
            // With five frames, 2.9 picks index 2 and 7 picks index 4. An empty list must not get
            // here, as last would be -1 and the clamp range upside down.
            const int index = std::clamp(static_cast<int>(std::floor(frame)), 0, last);
            if (image->sprite != frames[static_cast<size_t>(index)])
                image->sprite = frames[static_cast<size_t>(index)];
            writtenSprite_ = image->sprite.get();
            framePosed_ = true;
        } else if (framePosed_) {
            image->sprite = restSprite_;
            framePosed_ = false;
        }
    }
}

// Puts back only what still holds the pose's own value, so a change made by other code since the
// last Apply survives. The flags are cleared either way, which makes the next Apply take fresh
// rest values.
void TimelinePose::Restore() {
    if (auto* rect = rect_.get(); rect && positionPosed_ && rect->anchoredPosition == writtenPosition_)
        rect->anchoredPosition = restPosition_;
    positionPosed_ = false;
    if (scalePosed_ && gameObject().localScale() == writtenScale_) gameObject().SetLocalScale(restScale_);
    scalePosed_ = false;
    for (Fade& fade : fades_) {
        auto* graphic = fade.graphic.get();
        if (graphic && fade.posed && graphic->color.a == fade.written) graphic->color.a = fade.rest;
        fade.posed = false;
    }
    if (auto* image = image_.get(); image && framePosed_ && image->sprite.get() == writtenSprite_)
        image->sprite = restSprite_;
    framePosed_ = false;
}

}  // namespace engine
