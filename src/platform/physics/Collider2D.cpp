/*
 * Ties a collider's registration to its enabled state and computes a box's world rectangle on
 * demand.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/physics/PhysicsSystem.h"

namespace engine {

void Collider2D::OnEnable() {
    PhysicsSystem::For(world()).Register(*this);
}

void Collider2D::OnDisable() {
    if (system_) system_->Unregister(*this);
}

Rect BoxCollider2D::bounds() const {
    const GameObject& o = gameObject();
    const Vector3 scale = o.lossyScale();
    const Vector2 center = o.position().xy() + Vector2{offset.x * scale.x, offset.y * scale.y};
    // A negative scale still gives a positive extent: size 2 at scale -3 is 6 wide.
    const float w = std::fabs(size.x * scale.x);
    const float h = std::fabs(size.y * scale.y);
    return {center.x - w * 0.5f, center.y - h * 0.5f, w, h};
}

}  // namespace engine
