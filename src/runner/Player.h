#pragma once

#include "platform/Object.h"
#include "platform/animation/AnimationCurve.h"

namespace pimoly {

class PlayerController;

// One character of the runner (Tamo or Mirn). It carries the jump curves and hands its contacts and its
// animation event to the runner.
class Player : public engine::Component {
  public:
    const engine::MessageTable& Messages() const override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    // The animation event of the death animation (and of the jump start).
    void CallbackAnimation();

    engine::Ref<PlayerController> parantInfo;
    float dropSpeed = 1.0f;
    float upSpeed = 2.0f;
    // Per-frame rise, by seconds of game time since the jump began.
    engine::AnimationCurve upCurve;
    // Per-frame fall, by seconds of game time since the fall began.
    engine::AnimationCurve downCurve;
};

}  // namespace pimoly
