#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// One key of a curve. Tangents are slopes (value per second) on either side of the key; an infinite
// tangent makes the segment next to it a step that holds the left key's value.
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr bool operator==(const Keyframe&) const = default;
};

// A float curve with cubic Hermite segments between keys, shaped by the left key's out tangent and the
// right key's in tangent. Outside the keys it holds the first or last value; with no keys it is 0.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // From (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float v);

    float Evaluate(float t) const;

    // Keeps the keys in time order; a key at the time of an existing one goes after it.
    void AddKey(const Keyframe& key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    // The time of the first and last key (0 when there are none).
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    // Reads {"keys": [[time, value, inTangent, outTangent], ...]}; a key may leave out both tangents
    // ([time, value]: flat), and a tangent may be "Infinity" or "-Infinity" (a step). Keys may come in
    // any order. nullopt when the text is not of that shape.
    static std::optional<AnimationCurve> FromJson(std::string_view json);
    // The same from a packaged resource path without extension ("curve/jump_up").
    static std::optional<AnimationCurve> Load(std::string_view resourcePath);

  private:
    void SortKeys();

    std::vector<Keyframe> keys_;
};

}  // namespace engine
