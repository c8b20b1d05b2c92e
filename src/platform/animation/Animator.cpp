/*
 * Plays a controller's states by moving time_ through the current state's frames, showing sprites
 * and sending events on the way. AnimatorSystem ticks the enabled animators once a frame, and each
 * tick becomes one Advance, which may cross several passes and states. Enter is where a state
 * begins: it resets the playback fields and raises entries_, the count by which FireEventsThrough
 * notices that a handler switched states. Handlers run in the middle of an advance, so code after
 * a message can't assume that the state, the controller or the list of animators is unchanged.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/render/SpriteRenderer.h"

namespace engine {

namespace {

// The placeholder of a frame whose sprite is missing, as SpriteRenderer::SetSprite makes it.
constexpr Vector2 kPlaceholderSize{1.0f, 1.0f};

// currentState returns a reference, so the empty name needs storage that outlives the call.
const std::string& NoState() {
    static const std::string empty;
    return empty;
}

}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (controller == controller_) return;
    controller_ = std::move(controller);
    triggers_.clear();
    state_ = -1;
    shownFrame_ = -1;
    // Counted here too because a null controller never reaches Enter, and an event loop in
    // progress must still notice the change.
    ++entries_;
    if (controller_) Enter(controller_->entryState());
}

void Animator::SetTrigger(std::string_view name) {
    // Keeping names unique lets a transition clear its trigger by erasing a single entry.
    if (!controller_ || IsTriggerSet(name)) return;
    triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::any_of(triggers_.begin(), triggers_.end(), [&](const std::string& t) { return t == name; });
}

bool Animator::Play(std::string_view state) {
    const int index = controller_ ? controller_->FindState(state) : -1;
    if (index < 0) return false;
    if (index != state_) Enter(index);
    return true;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    const int index = controller_ ? controller_->FindState(state) : -1;
    if (index < 0) return false;
    Enter(index);
    const AnimatorState& s = controller_->states()[static_cast<size_t>(index)];
    float at = std::isfinite(normalizedTime) && normalizedTime > 0.0f ? normalizedTime : 0.0f;
    // For a length of 0.8, a time of 2.25 starts a looping state at 0.25 * 0.8 = 0.2, and a
    // non-looping one at its end, 0.8, on the last frame.
    at = s.loop ? at - std::floor(at) : std::min(at, 1.0f);
    time_ = at * s.length;
    // Events of the frames before the starting one are skipped; the starting frame's still fire.
    const int frame = s.FrameAt(time_);
    while (nextEvent_ < s.events.size() && s.events[nextEvent_].frame < frame) ++nextEvent_;
    Show(frame);
    return true;
}

const std::string& Animator::currentState() const {
    if (!controller_ || state_ < 0) return NoState();
    return controller_->states()[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
    if (!controller_ || state_ < 0) return 0.0f;
    const AnimatorState& s = controller_->states()[static_cast<size_t>(state_)];
    return static_cast<float>(passes_) + time_ / s.length;
}

void Animator::OnEnable() {
    system_ = &AnimatorSystem::Of(world());
    system_->Register(*this);
    // Skipped on the first enable, so a state chosen before then by SetController or Play is kept.
    if (disabledOnce_ && !keepStateOnDisable && controller_) {
        triggers_.clear();
        Enter(controller_->entryState());
    }
}

void Animator::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
    disabledOnce_ = true;
}

void Animator::Tick() {
    if (!controller_ || !isActiveAndEnabled()) return;
    const Time& clock = world().time();
    const float delta =
        updateMode == AnimatorUpdateMode::UnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime();
    const float step = delta * (speed > 0.0f ? speed : 0.0f);
    // An infinite speed gives an infinite step, or NaN when delta is 0. Either becomes a step of
    // 0, which still lets triggers be taken.
    Advance(std::isfinite(step) ? step : 0.0f);
}

void Animator::Advance(float seconds) {
    if (!controller_ || state_ < 0) return;
    // An event may replace the controller; the states being read stay alive until the advance ends.
    const std::shared_ptr<const AnimatorController> playing = controller_;
    // Comes before the time is added: Enter zeroes time_, so the new state gets the whole step.
    TakeTriggerTransition();
    time_ += seconds;
    // Each turn plays out one pass or ends the advance. With a looping length of 0.5 and time_ at
    // 1.2, two turns leave 0.7 and then 0.2, and the third shows the frame at 0.2.
    for (int pass = 0;; ++pass) {
        const AnimatorState& s = playing->states()[static_cast<size_t>(state_)];
        if (pass >= kMaxPassesPerAdvance) {
            time_ = std::fmod(time_, s.length);
            // An overflowed time_ makes fmod return NaN, which the negated test catches. With
            // time_ below the length, the next branch is sure to end the loop.
            if (!(time_ >= 0.0f && time_ < s.length)) time_ = 0.0f;
        }
        if (time_ < s.length) {
            const int frame = s.FrameAt(time_);
            Show(frame);
            FireEventsThrough(frame);
            return;
        }
        const int last = static_cast<int>(s.frames.size()) - 1;
        // Shown before the events are sent, so handlers see the last frame in currentFrame() even
        // for events of frames that were passed over.
        Show(last);
        // After false, state_ may be -1 or index another controller, so it must not be used with
        // playing again.
        if (!FireEventsThrough(last)) return;
        if (s.loop) {
            time_ -= s.length;
            ++passes_;
            nextEvent_ = 0;
        } else if (s.exitTo >= 0) {
            // Saved first because Enter zeroes time_: 0.6 into a 0.5 state starts the next one at
            // 0.1.
            const float left = time_ - s.length;
            Enter(s.exitTo);
            time_ = left;
        } else {
            // Later advances come back here without repeating events, since nextEvent_ stays past
            // the last one.
            time_ = s.length;  // holds the last frame
            return;
        }
    }
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0.0f;
    passes_ = 0;
    nextEvent_ = 0;
    // Without this, Show(0) would do nothing when the previous state was also on frame 0.
    shownFrame_ = -1;
    ++entries_;
    Show(0);
}

void Animator::TakeTriggerTransition() {
    if (triggers_.empty()) return;
    // The controller's order decides between several set triggers, not the order in which they
    // were set.
    for (const AnimatorTransition& t : controller_->transitions()) {
        if (t.from != AnimatorTransition::kAnyState && t.from != state_) continue;
        const auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
        if (it == triggers_.end()) continue;
        triggers_.erase(it);
        // The target isn't compared with state_, so a transition into the current state restarts
        // it.
        Enter(t.to);
        return;
    }
}

void Animator::Show(int frame) {
    if (frame == shownFrame_) return;
    shownFrame_ = frame;
    SpriteRenderer* target = renderer();
    if (!target) return;
    const AnimationFrame& f =
        controller_->states()[static_cast<size_t>(state_)].frames[static_cast<size_t>(frame)];
    if (f.sprite) {
        target->sprite = f.sprite;
    } else {
        target->SetMissingSprite(f.spriteName, kPlaceholderSize);
    }
}

bool Animator::FireEventsThrough(int frame) {
    const AnimatorState& s = controller_->states()[static_cast<size_t>(state_)];
    // Comparing state_ instead would miss a handler that restarts the same state.
    const uint64_t entries = entries_;
    while (nextEvent_ < s.events.size() && s.events[nextEvent_].frame <= frame) {
        // The name lives in the controller, which the advance keeps alive even if a handler replaces it.
        const std::string& name = s.events[nextEvent_++].name;
        // nextEvent_ has already moved on, so a handler's Play keeps the position it set, and an
        // animator that was disabled here and keeps its state resumes with the following event.
        gameObject().SendMessage(name);
        if (entries_ != entries || !isActiveAndEnabled()) return false;
    }
    return true;
}

SpriteRenderer* Animator::renderer() {
    if (!renderer_) renderer_ = gameObject().GetComponent<SpriteRenderer>();
    return renderer_.get();
}

AnimatorSystem& AnimatorSystem::Of(World& world) {
    if (auto* system = world.GetSystem<AnimatorSystem>()) return *system;
    return *world.AddSystem(std::make_unique<AnimatorSystem>());
}

void AnimatorSystem::Register(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimatorSystem::Unregister(Animator& animator) {
    const auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing during a pass would shift later animators down one slot, and the loop would skip
    // one.
    if (iterating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimatorSystem::animatorCount() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimatorSystem::OnFrame(World&) {
    // Animators enabled during the pass join in the next frame.
    iterating_ = true;
    const size_t count = animators_.size();
    // Indexed rather than iterated, since an animator enabled by a handler can make the vector
    // reallocate.
    for (size_t i = 0; i < count; ++i) {
        if (Animator* animator = animators_[i]) animator->Tick();
    }
    iterating_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void AnimatorSystem::OnComponentDestroyed(Component& component) {
    if (auto* animator = dynamic_cast<Animator*>(&component)) Unregister(*animator);
}

}  // namespace engine
