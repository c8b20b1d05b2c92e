#pragma once

#include "platform/World.h"

namespace engine {

class PhysicsSystem;

// Marks an object as a moving (kinematic) body: its colliders and those of its descendants report contacts
// with every other collider. It moves only where game code moves its object; nothing is simulated.
class Rigidbody2D : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;

  private:
    PhysicsSystem* system_ = nullptr;
};

}  // namespace engine
