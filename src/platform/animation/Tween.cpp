/*
 * Moves, scales and anchors objects over time. The helpers at the end get the world's TweenSystem
 * and add an entry to it; the returned handle keeps the system and an id, and looks the entry up
 * again for each setting. OnFrame advances a scaled and a real clock and works out each entry's
 * progress from clock minus origin, reading the start value only once the delay is over. Stopped
 * and finished entries are only marked, and are erased at the end of OnFrame, so indexes stay
 * valid while callbacks run.
 */
#include "platform/animation/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// The formulas are arranged so that both end points come out exact in float arithmetic; a tween that
// ends at 0.999 of the way would leave things a hair off their marks.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;             // about 10% overshoot
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half

float Linear(float t) {
    return t;
}
float InQuad(float t) {
    return t * t;
}
float OutQuad(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u;
}
// The second half mirrors the first, and both give 0.5 in the middle: t = 0.25 gives 0.125 and t =
// 0.75 gives 1 - 0.125 = 0.875. The other in-out eases are built the same way.
float InOutQuad(float t) {
    const float u = 1.0f - t;
    return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
}
float InCubic(float t) {
    return t * t * t;
}
float OutCubic(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float InOutCubic(float t) {
    const float u = 1.0f - t;
    return t < 0.5f ? 4.0f * t * t * t : 1.0f - 4.0f * u * u * u;
}
// In float, the cosine of half pi is not quite 0, but the remainder is too small to change 1, so t
// = 1 still gives 1.
float InSine(float t) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float OutSine(float t) {
    return std::sin(t * kPi * 0.5f);
}
float InOutSine(float t) {
    return (1.0f - std::cos(t * kPi)) * 0.5f;
}
// The plain exponential never quite reaches its end, so the end points are pinned.
float InExpo(float t) {
    return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f);
}
// Without the pin, t = 1 would give 1 - 2^-10, about 0.999.
float OutExpo(float t) {
    return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
}
// Both ends need the pin here, since each half only comes within about 0.0005 of its end.
float InOutExpo(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : 1.0f - std::exp2(10.0f - 20.0f * t) * 0.5f;
}
float InCirc(float t) {
    // The max keeps the argument of the root from going below 0, which would give NaN.
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float OutCirc(float t) {
    const float u = 1.0f - t;
    return std::sqrt(std::max(0.0f, 1.0f - u * u));
}
float InOutCirc(float t) {
    const float u = 1.0f - t;
    return t < 0.5f ? (1.0f - std::sqrt(std::max(0.0f, 1.0f - 4.0f * t * t))) * 0.5f
                    : (1.0f + std::sqrt(std::max(0.0f, 1.0f - 4.0f * u * u))) * 0.5f;
}
// x^2 * ((c + 1) x - c), written so that x = 1 gives exactly 1.
float BackCurve(float x, float c) {
    // Dips below 0 before it rises: x = 0.5 with c = 1.70158 gives 0.25 * (-0.85079 + 0.5), about
    // -0.088.
    return x * x * (c * (x - 1.0f) + x);
}
float InBack(float t) {
    return BackCurve(t, kBack);
}
// The in curve turned around, so it passes 1 and comes back: t = 0.5 gives about 1.088.
float OutBack(float t) {
    return 1.0f - BackCurve(1.0f - t, kBack);
}
float InOutBack(float t) {
    return t < 0.5f ? BackCurve(2.0f * t, kBackInOut) * 0.5f
                    : 1.0f - BackCurve(2.0f - 2.0f * t, kBackInOut) * 0.5f;
}

// Wrapped so every ease clamps its input the same way.
template <float (*F)(float)>
float Clamped(float t) {
    return F(std::clamp(t, 0.0f, 1.0f));
}

struct NamedEase {
    std::string_view name;
    EaseFunction ease;
};
constexpr NamedEase kEases[] = {
    {"linear", &Clamped<Linear>},
    {"easeInQuad", &Clamped<InQuad>},
    {"easeOutQuad", &Clamped<OutQuad>},
    {"easeInOutQuad", &Clamped<InOutQuad>},
    {"easeInCubic", &Clamped<InCubic>},
    {"easeOutCubic", &Clamped<OutCubic>},
    {"easeInOutCubic", &Clamped<InOutCubic>},
    {"easeInSine", &Clamped<InSine>},
    {"easeOutSine", &Clamped<OutSine>},
    {"easeInOutSine", &Clamped<InOutSine>},
    {"easeInExpo", &Clamped<InExpo>},
    {"easeOutExpo", &Clamped<OutExpo>},
    {"easeInOutExpo", &Clamped<InOutExpo>},
    {"easeInCirc", &Clamped<InCirc>},
    {"easeOutCirc", &Clamped<OutCirc>},
    {"easeInOutCirc", &Clamped<InOutCirc>},
    {"easeInBack", &Clamped<InBack>},
    {"easeOutBack", &Clamped<OutBack>},
    {"easeInOutBack", &Clamped<InOutBack>},
};

// Folds only the letters A to Z, independent of the locale; other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool IsScale(TweenSystem::Kind kind) {
    return kind == TweenSystem::Kind::ScaleTo;
}

// What a tween drives: tweens of the same property of one object replace each other.
enum class Property { Position, Scale, Anchor };
// MoveTo and MoveBy, local or world, all count as the position, so a new move takes over from any
// of them.
Property PropertyOf(TweenSystem::Kind kind) {
    if (kind == TweenSystem::Kind::ScaleTo) return Property::Scale;
    if (kind == TweenSystem::Kind::AnchorTo) return Property::Anchor;
    return Property::Position;
}

// An AnchorTo target without a RectTransform reads as zero, and Write then does nothing for it.
Vector3 Read(const GameObject& object, TweenSystem::Kind kind, bool local) {
    if (IsScale(kind)) return object.localScale();
    if (kind == TweenSystem::Kind::AnchorTo) {
        const auto* rt = object.GetComponent<RectTransform>();
        return rt ? Vector3{rt->anchoredPosition.x, rt->anchoredPosition.y, 0.0f} : Vector3{};
    }
    return local ? object.localPosition() : object.position();
}

void Write(GameObject& object, TweenSystem::Kind kind, bool local, Vector3 value) {
    if (IsScale(kind)) {
        object.SetLocalScale(value);
    } else if (kind == TweenSystem::Kind::AnchorTo) {
        if (auto* rt = object.GetComponent<RectTransform>()) rt->anchoredPosition = {value.x, value.y};
    } else if (local) {
        object.SetLocalPosition(value);
    } else {
        object.SetPosition(value);
    }
}

// Not mathf::Lerp: that one clamps, and the back eases need to overshoot.
Vector3 Unclamped(Vector3 a, Vector3 b, float k) {
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
}

}  // namespace

// Null for an unknown name, which TweenHandle::Ease turns into linear.
EaseFunction FindEase(std::string_view name) {
    for (const NamedEase& e : kEases) {
        if (SameIgnoringCase(e.name, name)) return e.ease;
    }
    return nullptr;
}

// An unknown name gives nullopt, so the caller can tell it from "none".
std::optional<LoopType> ParseLoopType(std::string_view name) {
    if (SameIgnoringCase(name, "none")) return LoopType::None;
    if (SameIgnoringCase(name, "loop")) return LoopType::Loop;
    if (SameIgnoringCase(name, "pingPong")) return LoopType::PingPong;
    return std::nullopt;
}

// --- TweenHandle ---

TweenHandle& TweenHandle::Ease(std::string_view name) {
    return Ease(FindEase(name));
}

TweenHandle& TweenHandle::Ease(EaseFunction ease) {
    // Find gives null once the tween has ended, so this and the other setters quietly do nothing
    // on a finished or stopped tween and can still be chained.
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->ease = ease ? ease : &Clamped<Linear>;
    return *this;
}

TweenHandle& TweenHandle::Delay(float seconds) {
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::Loop(LoopType type, int count) {
    if (auto* e = system_ ? system_->Find(id_) : nullptr) {
        e->loop = type;
        // A count below 0 is stored as -1 and repeats without end; 0 is raised to 1. For a
        // ping-pong, one play is the way there and back. Without a loop the count is ignored.
        e->plays = type == LoopType::None ? 1 : (count < 0 ? -1 : std::max(count, 1));
    }
    return *this;
}

TweenHandle& TweenHandle::RealTime(bool real) {
    // Start records an origin on both clocks, so switching clocks needs no other change.
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->realTime = real;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(Callback callback) {
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::Local(bool local) {
    // Belongs before the tween's first step: the start value is read once, in the space chosen at
    // that time, and later writes use the current setting.
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->local = local;
    return *this;
}

TweenHandle& TweenHandle::FromStartFrame() {
    // Matters only while the origin is pending, because OnFrame reads it when it settles the
    // origin.
    if (auto* e = system_ ? system_->Find(id_) : nullptr) e->fromStartFrame = true;
    return *this;
}

TweenHandle& TweenHandle::Event(float seconds, Callback callback) {
    if (auto* e = system_ ? system_->Find(id_) : nullptr) {
        // Counted from the end of the delay, on the tween's own clock. There is one event per
        // tween; a second call replaces the first.
        e->eventAt = std::max(0.0f, seconds);
        e->onEvent = std::move(callback);
    }
    return *this;
}

// Ends the tween where it is: the object keeps its last written value and the completion is not
// called. Clearing the callbacks also releases what they captured.
void TweenHandle::Stop() {
    if (auto* e = system_ ? system_->Find(id_) : nullptr) {
        e->ended = true;
        e->onComplete = nullptr;
        e->onEvent = nullptr;
    }
}

bool TweenHandle::active() const {
    return system_ && system_->Find(id_) != nullptr;
}

// False during the delay, and false again once the tween has ended.
bool TweenHandle::started() const {
    const auto* e = system_ ? system_->Find(id_) : nullptr;
    return e && e->started;
}

// --- TweenSystem ---

TweenSystem& TweenSystem::Of(World& world) {
    // The system is created on first use and then shared by all tweens of that world.
    if (auto* system = world.GetSystem<TweenSystem>()) return *system;
    return *world.AddSystem(std::make_unique<TweenSystem>());
}

TweenHandle TweenSystem::Start(GameObject& target, Kind kind, Vector3 value, float seconds) {
    Entry e;
    // Ids only grow and entries are appended, so entries_ stays sorted by id; Find relies on this.
    e.id = nextId_++;
    e.target = Ref<GameObject>(&target);
    e.kind = kind;
    e.value = value;
    e.duration = std::max(0.0f, seconds);
    e.ease = &Clamped<Linear>;
    // Started in a frame this system hasn't run in yet: that frame's time must not count.
    e.originPending = target.world().inFrame() && clockFrame_ != target.world().time().frameCount();
    // If the origin is not pending, time counts from the present clock, so a tween started between
    // frames gets the whole next delta. Otherwise OnFrame replaces both origins.
    e.scaledOrigin = scaledClock_;
    e.realOrigin = realClock_;
    entries_.push_back(std::move(e));
    return TweenHandle(this, entries_.back().id);
}

TweenSystem::Entry* TweenSystem::Find(uint64_t id) {
    return const_cast<Entry*>(std::as_const(*this).Find(id));
}

const TweenSystem::Entry* TweenSystem::Find(uint64_t id) const {
    // Handles are mostly used right after starting, so the entry is near the back.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->id == id) return it->ended ? nullptr : &*it;
        // Ids fall towards the front, so a smaller one means the wanted entry has already been
        // erased.
        if (it->id < id) break;
    }
    return nullptr;
}

void TweenSystem::StopAll(const GameObject& target) {
    // Marks and does not erase, because a callback may call this while OnFrame is walking the
    // entries.
    for (Entry& e : entries_) {
        if (!e.ended && e.target.get() == &target) {
            e.ended = true;
            e.onComplete = nullptr;
            e.onEvent = nullptr;
        }
    }
}

// Tweens still waiting out their delay count too.
bool TweenSystem::IsTweening(const GameObject& target) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.ended && e.target.get() == &target; });
}

size_t TweenSystem::activeCount() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.ended; }));
}

void TweenSystem::Begin(size_t index, const GameObject& object) {
    Entry& e = entries_[index];
    e.started = true;
    // Older entries have already written their value this frame, so the new tween carries on from
    // where the one it replaces left the object.
    e.from = Read(object, e.kind, e.local);
    // A MoveBy from x = 3 with an offset of 2 gets the target 5, fixed from here on.
    e.to = e.kind == Kind::MoveBy ? e.from + e.value : e.value;
    // Entries are in starting order, so the older ones are before this one.
    for (size_t i = 0; i < index; ++i) {
        Entry& other = entries_[i];
        // Only tweens already running are replaced, and their completions are dropped. One still
        // in its delay is left alone.
        if (!other.ended && other.started && PropertyOf(other.kind) == PropertyOf(e.kind) &&
            other.target.get() == &object) {
            other.ended = true;
            other.onComplete = nullptr;
            other.onEvent = nullptr;
        }
    }
}

void TweenSystem::OnFrame(World& world) {
    const Time& time = world.time();
    float scaledDelta = 0.0f;
    float realDelta = 0.0f;
    // A second call with the same frame number leaves the deltas at 0, so a frame's time is added
    // once.
    if (clockFrame_ != time.frameCount()) {
        clockFrame_ = time.frameCount();
        scaledDelta = time.deltaTime();
        realDelta = time.unscaledDeltaTime();
        scaledClock_ += scaledDelta;
        realClock_ += realDelta;
    }

    // By index, and the size read every turn: completions may start tweens, which run from this frame on.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.ended) continue;
        GameObject* object = e.target.get();
        if (!object || object->destroyed()) {
            // A tween whose target is gone ends without calling its callbacks.
            e.ended = true;
            e.onComplete = nullptr;
            e.onEvent = nullptr;
            continue;
        }
        if (e.originPending) {
            e.originPending = false;
            // The first step is at t = 0, or with fromStartFrame at this frame's delta: for a
            // delta of 0.016 the origin lies 0.016 before the clock.
            e.scaledOrigin = scaledClock_ - (e.fromStartFrame ? scaledDelta : 0.0f);
            e.realOrigin = realClock_ - (e.fromStartFrame ? realDelta : 0.0f);
        } else if (!object->activeInHierarchy()) {
            // Paused: push the origin on by the frame it missed.
            e.scaledOrigin += scaledDelta;
            e.realOrigin += realDelta;
            continue;
        }
        // Catches an inactive object whose origin was settled just above.
        if (!object->activeInHierarchy()) continue;

        const double t = (e.realTime ? realClock_ - e.realOrigin : scaledClock_ - e.scaledOrigin) - e.delay;
        if (t < 0.0) continue;
        // Begins only after the delay, so the start value is the object's state at that moment and
        // older tweens keep running until then.
        if (!e.started) Begin(i, *object);

        const bool pingPong = e.loop == LoopType::PingPong;
        // Three ping-pong plays make 6 legs. The product is meaningless for endless tweens, so the
        // next line checks plays first.
        const double legs = static_cast<double>(pingPong ? 2 : 1) * e.plays;
        // Zero duration counts as finished even for an endless loop, which also keeps the
        // divisions below away from 0.
        const bool finished = e.duration <= 0.0f || (e.plays >= 0 && t >= e.duration * legs);
        if (finished) {
            // Writes the stored end value directly, so no rounding from the ease remains. A
            // ping-pong ends where it began.
            Write(*object, e.kind, e.local, pingPong ? e.from : e.to);
        } else {
            // With duration 2, t = 3.5 is 1.75 legs: leg 1, u = 0.75. A ping-pong runs odd legs
            // backwards, so u becomes 0.25, and the ease is applied to the turned value.
            const double leg = std::floor(t / e.duration);
            float u = static_cast<float>(t / e.duration - leg);
            if (pingPong && static_cast<int64_t>(leg) % 2 == 1) u = 1.0f - u;
            Write(*object, e.kind, e.local, Unclamped(e.from, e.to, e.ease(u)));
        }
        // Callbacks are moved out first: the entry may move in memory if they start a tween.
        if (e.onEvent && (finished || t >= e.eventAt)) {
            // Fires once, as the callback is cleared. A finished tween fires it even if its time
            // lies past the end, so the event comes before the completion.
            Callback event = std::move(e.onEvent);
            e.onEvent = nullptr;
            event();
            // The event may have stopped this tween.
            if (entries_[i].ended) continue;
        }
        if (!finished) continue;
        Entry& done = entries_[i];
        // Marked before the callback runs, so there the handle is no longer active and the object
        // may be given a new tween.
        done.ended = true;
        Callback completion = std::move(done.onComplete);
        done.onComplete = nullptr;
        if (completion) completion();
    }

    // Keeps the order of the remaining entries, which Find and Begin depend on.
    std::erase_if(entries_, [](const Entry& e) { return e.ended; });
}

// --- Helpers ---

namespace Tween {

TweenHandle MoveTo(GameObject& target, Vector3 position, float seconds) {
    return TweenSystem::Of(target.world()).Start(target, TweenSystem::Kind::MoveTo, position, seconds);
}

TweenHandle MoveBy(GameObject& target, Vector3 offset, float seconds) {
    return TweenSystem::Of(target.world()).Start(target, TweenSystem::Kind::MoveBy, offset, seconds);
}

TweenHandle ScaleTo(GameObject& target, Vector3 scale, float seconds) {
    return TweenSystem::Of(target.world()).Start(target, TweenSystem::Kind::ScaleTo, scale, seconds);
}

TweenHandle AnchorTo(RectTransform& target, Vector2 anchoredPosition, float seconds) {
    GameObject& object = target.gameObject();
    return TweenSystem::Of(object.world())
        .Start(object, TweenSystem::Kind::AnchorTo, {anchoredPosition.x, anchoredPosition.y, 0.0f}, seconds);
}

void StopAll(GameObject& target) {
    // Asks for an existing system only, so stopping does not create one in a world without tweens.
    if (auto* system = target.world().GetSystem<TweenSystem>()) system->StopAll(target);
}

bool IsTweening(const GameObject& target) {
    const auto* system = target.world().GetSystem<TweenSystem>();
    return system && system->IsTweening(target);
}

}  // namespace Tween

}  // namespace engine
