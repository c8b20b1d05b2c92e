#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/World.h"
#include "platform/animation/AnimatorController.h"

namespace engine {

class AnimatorSystem;
class SpriteRenderer;

enum class AnimatorUpdateMode {
    Normal,        // scaled time: stops at time scale 0
    UnscaledTime,  // real time, for animations that run while the game is paused
};

// Plays an AnimatorController's states on the object's SpriteRenderer. Animators advance once a frame,
// after Update and the timed sequences and before LateUpdate, so a trigger set in any Update is seen the
// same frame.
//
// Each advance takes at most one trigger transition, then moves playback on: frames shown or passed over
// send their events (a message to the object's components) once per pass and in order, however long the
// step; a non-looping state's end takes its exit transition with the time left over, or holds the last
// frame. An event that changes the state (Play, a new controller) or disables the animator ends the advance.
// Time scale 0 freezes a Normal animator's playback, not its state machine: triggers and Play still switch
// states (to the first frame, whose events fire).
//
// A trigger stays set until a transition takes it or ResetTrigger clears it, even when no transition from
// the current state uses it; it then fires as soon as the animator reaches a state that has one (setting
// it twice is still one trigger). Transitions are tried in the controller's order. A new controller, and
// re-enabling (unless keepStateOnDisable), clear every trigger and start at the entry state. Without a
// controller an animator does nothing.
class Animator : public Component {
  public:
    // Room for a few triggers from the start: the first one set in a run's frame must not allocate.
    Animator() { triggers_.reserve(kReservedTriggers); }

    // Starts the new controller at its entry state (null stops animating; the sprite stays as it is).
    // Setting the controller it already has changes nothing.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Switches to the state at once; false (nothing changes) for an unknown state or no controller.
    // Without a time it leaves the state playing if it is already the current one; with one it starts
    // there (0 restarts), as a fraction of the state's length (of one pass when it loops); the events of
    // the frames before the starting one are skipped.
    bool Play(std::string_view state);
    bool Play(std::string_view state, float normalizedTime);

    // Empty without a controller.
    const std::string& currentState() const;
    int currentFrame() const { return shownFrame_; }
    // Passes completed plus the fraction of the current one (a non-looping state stops at 1).
    float normalizedTime() const;

    float speed = 1.0f;  // below 0 counts as 0
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Off: re-enabling (or reactivating the object) starts again at the entry state, as pooled objects need.
    bool keepStateOnDisable = false;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AnimatorSystem;
    // The longest chain of passes and exit transitions one advance plays; the rest of a huge step is
    // dropped rather than replayed.
    static constexpr int kMaxPassesPerAdvance = 64;
    static constexpr size_t kReservedTriggers = 4;

    void Tick();
    void Advance(float seconds);
    void Enter(int state);
    void TakeTriggerTransition();
    void Show(int frame);
    // False when an event changed the state or stopped the animator.
    bool FireEventsThrough(int frame);
    SpriteRenderer* renderer();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<std::string> triggers_;  // set, not yet taken
    Ref<SpriteRenderer> renderer_;
    AnimatorSystem* system_ = nullptr;
    int state_ = -1;
    float time_ = 0.0f;  // into the current pass
    int passes_ = 0;
    size_t nextEvent_ = 0;
    int shownFrame_ = -1;
    uint64_t entries_ = 0;  // counts state changes, so an event handler's change is noticed
    bool disabledOnce_ = false;
};

// Advances every enabled animator once a frame. An animator adds it to its world when there is none.
class AnimatorSystem : public EngineSystem {
  public:
    static AnimatorSystem& Of(World& world);

    void Register(Animator& animator);
    void Unregister(Animator& animator);
    size_t animatorCount() const;

    void OnFrame(World& world) override;
    // Safety net: a destroyed animator never stays registered.
    void OnComponentDestroyed(Component& component) override;

  private:
    std::vector<Animator*> animators_;  // null where one left during a pass
    bool iterating_ = false;
    bool holes_ = false;
};

}  // namespace engine
