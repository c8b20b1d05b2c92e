#pragma once

#include <cstdint>
#include <string>

#include "platform/World.h"

namespace engine {

class PhysicsSystem;
class Rigidbody2D;

// A shape that takes part in trigger contacts and overlap queries while it is enabled on an active object.
// It moves with its body when it or one of its ancestors has an enabled Rigidbody2D, and is static
// otherwise (the body is looked up when the collider is enabled and when any body is enabled or disabled,
// not when the object is reparented). Contacts are reported only when at least one side moves and at least
// one side is a trigger; colliders of the same body never report each other.
class Collider2D : public Component {
  public:
    bool isTrigger = true;

    // The world rectangle it covers.
    virtual Rect bounds() const = 0;
    const std::string& tag() const { return gameObject().tag(); }
    // The body it moves with, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsSystem;

    PhysicsSystem* system_ = nullptr;
    Rigidbody2D* body_ = nullptr;
    uint32_t serial_ = 0;  // fresh for every registration, so a re-enabled collider is a new contact
};

// An axis-aligned box of `size` centred `offset` from its object, both in local units (scaled by the
// object's lossy scale; a negative scale mirrors the offset).
class BoxCollider2D : public Collider2D {
  public:
    Vector2 size{1.0f, 1.0f};
    Vector2 offset;

    Rect bounds() const override;
};

}  // namespace engine
