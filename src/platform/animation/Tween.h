#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Callback.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/World.h"

namespace engine {

// An ease maps progress 0..1 to eased progress; every ease gives exactly 0 at 0 and 1 at 1. Input outside
// 0..1 is clamped. The "back" eases overshoot in between.
using EaseFunction = float (*)(float);

// The ease of that name, case-insensitive: "linear", and "easeIn", "easeOut", "easeInOut" followed by
// "Quad", "Cubic", "Sine", "Expo", "Circ" or "Back" ("easeOutExpo"). Null when unknown.
EaseFunction FindEase(std::string_view name);

// Loop types by their data names: "none", "loop" (restart from the start), "pingPong" (there and back).
enum class LoopType { None, Loop, PingPong };
std::optional<LoopType> ParseLoopType(std::string_view name);

class RectTransform;
class TweenSystem;

// A started tween. The setters configure it; set them right away, before the tween's first frame (the
// usual chain on the returned handle). A handle whose tween has ended or was stopped does nothing. A handle
// must not outlive its world.
class TweenHandle {
  public:
    TweenHandle() = default;

    // An unknown name eases linearly.
    TweenHandle& Ease(std::string_view name);
    TweenHandle& Ease(EaseFunction ease);
    // Seconds to wait before starting; the start value is read when the wait is over.
    TweenHandle& Delay(float seconds);
    // count: how many times it plays (a ping-pong play is there and back), -1 forever. A forever loop
    // never completes.
    TweenHandle& Loop(LoopType type, int count = -1);
    // Unscaled time: runs on while the game is slowed down or frozen.
    TweenHandle& RealTime(bool real = true);
    // Runs once when the tween ends by itself, after the final value is set.
    TweenHandle& OnComplete(Callback callback);
    // Moves in the parent's space instead of world space (scale tweens are always local).
    TweenHandle& Local(bool local = true);
    // The frame it is started in counts when this system has not run in it yet, as it does for a timed
    // sequence or an animator state: started in an Update, it moves in that frame already.
    TweenHandle& FromStartFrame();
    // Runs once in the frame its time (after the delay) first reaches `seconds`, after that frame's value
    // is set: a keyframe event. One at or past the end runs before the completion.
    TweenHandle& Event(float seconds, Callback callback);

    // Ends the tween where it is, without its completion.
    void Stop();
    bool active() const;
    // Its delay is over and it has begun moving.
    bool started() const;

  private:
    friend class TweenSystem;
    TweenHandle(TweenSystem* system, uint64_t id) : system_(system), id_(id) {}

    TweenSystem* system_ = nullptr;
    uint64_t id_ = 0;
};

// Runs every tween of a world after Update and the timed sequences. A tween's time counts from the frame
// after the one it was started in. Tweens of an object that is inactive in the hierarchy wait; those of a
// destroyed object end silently. When a tween starts moving (after its delay), an older running tween of
// the same property of the same object is dropped without its completion, so the newest one wins.
class TweenSystem : public EngineSystem {
  public:
    // AnchorTo moves a UI element's anchored position (its RectTransform; z is not used).
    enum class Kind { MoveTo, MoveBy, ScaleTo, AnchorTo };

    // Room for the tweens a busy frame runs at once, so that starting one doesn't allocate.
    TweenSystem() { entries_.reserve(kReservedTweens); }

    // The world's tween system, added to it when it has none.
    static TweenSystem& Of(World& world);

    TweenHandle Start(GameObject& target, Kind kind, Vector3 value, float seconds);
    // Without calling any completion.
    void StopAll(const GameObject& target);
    bool IsTweening(const GameObject& target) const;
    // Tweens not yet ended, waiting ones included.
    size_t activeCount() const;

    void OnFrame(World& world) override;

  private:
    friend class TweenHandle;

    struct Entry {
        uint64_t id = 0;
        Ref<GameObject> target;
        Kind kind = Kind::MoveTo;
        Vector3 value;  // the target, or the offset of a MoveBy
        Vector3 from;
        Vector3 to;
        float duration = 0.0f;
        float delay = 0.0f;
        EaseFunction ease = nullptr;
        LoopType loop = LoopType::None;
        int plays = 1;  // -1 forever
        Callback onComplete;
        Callback onEvent;
        float eventAt = 0.0f;
        double scaledOrigin = 0.0;  // clock readings at which the tween's time starts
        double realOrigin = 0.0;
        bool originPending = false;  // started during a frame before this system ran in it
        bool fromStartFrame = false;
        bool realTime = false;
        bool local = false;
        bool started = false;
        bool ended = false;
    };

    static constexpr size_t kReservedTweens = 64;

    Entry* Find(uint64_t id);
    const Entry* Find(uint64_t id) const;
    void Begin(size_t index, const GameObject& object);

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    // Clocks advanced once per frame, so tweens started at the same moment stay in step exactly.
    double scaledClock_ = 0.0;
    double realClock_ = 0.0;
    int64_t clockFrame_ = -1;
};

// The helpers game code uses; they find (or add) the tween system of the object's world.
namespace Tween {
TweenHandle MoveTo(GameObject& target, Vector3 position, float seconds);
TweenHandle MoveBy(GameObject& target, Vector3 offset, float seconds);
TweenHandle ScaleTo(GameObject& target, Vector3 scale, float seconds);
TweenHandle AnchorTo(RectTransform& target, Vector2 anchoredPosition, float seconds);
void StopAll(GameObject& target);
bool IsTweening(const GameObject& target);
}  // namespace Tween

}  // namespace engine
