/*
 * Evaluates float curves made of keys in time order, and builds them from key lists, simple shapes
 * or JSON. Evaluate finds its segment by binary search, so it relies on keys_ staying sorted: the
 * constructors sort, and AddKey inserts at the right place. Load passes a resource's text to
 * FromJson, which gives up on the whole curve at the first bad key rather than return part of it.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Resources.h"

namespace engine {

namespace {

// A number that a float holds, or nothing. Checked as a double: a value past the float range has no
// float to convert to.
std::optional<float> FloatNumber(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    // The negated test also turns away NaN, which fails every comparison.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

// A tangent from JSON: a number, or an infinity written as a string (JSON has no literal for it).
std::optional<float> ReadTangent(const nlohmann::json& j) {
    if (j.is_number()) return FloatNumber(j);
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
    SortKeys();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortKeys();
}

void AnimationCurve::SortKeys() {
    // Stable, so keys at the same time keep their given order: the earlier one ends the segment
    // before, the later one starts the segment after. Keys (1, 0) and (1, 5) thus jump from 0 to 5
    // at time 1.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Tangents equal to the chord's slope reduce the cubic to a straight line. Equal times would
    // divide by zero, so the slope is 0 there.
    const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve{{t0, v, 0.0f, 0.0f}, {t1, v, 0.0f, 0.0f}};
}

void AnimationCurve::AddKey(const Keyframe& key) {
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (!(t > keys_.front().time)) return keys_.front().value;  // NaN lands here too
    // Past this check t lies strictly between the first and last times, so the search below can
    // return neither begin() nor end().
    if (t >= keys_.back().time) return keys_.back().value;

    // The first key after t; the segment is the one before it.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Above zero even where keys share a time, because a.time <= t < b.time.
    const float span = b.time - a.time;
    // Must come before the blend: at t == a.time the weight h10 is 0, and 0 times infinity is NaN.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;

    // Tangents are per second while s runs from 0 to 1, hence the factor span below. EaseInOut(0,
    // 0, 2, 10) at t = 0.5 has s = 0.25 and h01 = 0.15625, which gives 1.5625.
    const float s = (t - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

std::optional<AnimationCurve> AnimationCurve::FromJson(std::string_view json) {
    // With exceptions turned off, a syntax error comes back as a discarded value.
    const auto doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto keys = doc.find("keys");
    if (keys == doc.end() || !keys->is_array()) return std::nullopt;

    std::vector<Keyframe> out;
    out.reserve(keys->size());
    for (const auto& k : *keys) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return std::nullopt;
        const auto time = FloatNumber(k[0]);
        const auto value = FloatNumber(k[1]);
        if (!time || !value) return std::nullopt;
        Keyframe key{*time, *value};
        if (k.size() == 4) {
            const auto in = ReadTangent(k[2]);
            const auto outTangent = ReadTangent(k[3]);
            if (!in || !outTangent) return std::nullopt;
            key.inTangent = *in;
            key.outTangent = *outTangent;
        }
        out.push_back(key);
    }
    return AnimationCurve(std::move(out));
}

std::optional<AnimationCurve> AnimationCurve::Load(std::string_view resourcePath) {
    const auto text = Resources::LoadText(resourcePath);
    if (!text) return std::nullopt;
    return FromJson(*text);
}

}  // namespace engine
