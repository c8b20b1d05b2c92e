#pragma once

#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/animation/Animator.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {
class Image;
}

namespace pimoly {

// Gives a screen element the motion of its animator's state: "appear" brings it in from `away` (an
// offset from its place) and, with `pop`, grows it from nothing; "disappear" sends it back the same way;
// "start" carries it from wherever it stood when the state began to its place. The animator keeps the
// timing and the keyframe events; this draws them. Its place is fixed (SetRest; else where it stands the
// first time it moves), so nothing else should lay the element out.
class SlideMotion : public engine::Component {
  public:
    void SetRest(engine::Vector2 rest);
    void LateUpdate() override;

    engine::Ref<engine::Animator> animator;
    engine::Vector2 away{0.0f, 0.0f};
    bool pop = false;

  private:
    bool restKnown_ = false;
    engine::Vector2 rest_{};
    engine::Vector2 from_{};
    std::string state_;
    float lastTime_ = 0.0f;
};

// A beat on an element while its animator is enabled: the best caption once the best is beaten.
class PulseMotion : public engine::Component {
  public:
    void LateUpdate() override;
    engine::Ref<engine::Animator> animator;
};

// Plays a clip of the element's timeline every time the element is shown: a notice that pops in.
class ClipOnEnable : public engine::Component {
  public:
    void OnEnable() override;
    std::string clip;
};

// Shows an image only while a component (its animation) is enabled, and, given a filled image under it,
// only over the part that image fills.
class ShownWhileEnabled : public engine::Component {
  public:
    void LateUpdate() override;
    engine::Ref<engine::Component> source;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> fillFrom;
};

// The controller behind a menu part: "idle" at the start, "appear" and "disappear" on their triggers.
// With an event name, the end of "disappear" sends it (the exit's last keyframe).
std::shared_ptr<const engine::AnimatorController> MenuPartController(
    std::shared_ptr<const engine::SpriteAtlas> atlas, const char* disappearEvent = nullptr);
// The controller behind an in-game widget: "start" whenever it is enabled or triggered.
std::shared_ptr<const engine::AnimatorController> IngameWidgetController(
    std::shared_ptr<const engine::SpriteAtlas> atlas);

// A looping one-state controller, for a pulse's timing.
std::shared_ptr<const engine::AnimatorController> PulseController(
    std::shared_ptr<const engine::SpriteAtlas> atlas);

// Adds the animator with that controller in UI time and the motion that draws it.
engine::Animator* AddSlideMotion(engine::GameObject& object,
                                 std::shared_ptr<const engine::AnimatorController> controller,
                                 engine::Vector2 away, bool pop);

}  // namespace pimoly
