/*
 * Reports a body's enabling and disabling to physics, so that colliders look up their body again.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/physics/PhysicsSystem.h"

namespace engine {

void Rigidbody2D::OnEnable() {
    system_ = &PhysicsSystem::For(world());
    system_->BodyAdded();
}

void Rigidbody2D::OnDisable() {
    if (system_) system_->BodyRemoved(*this);
    system_ = nullptr;
}

}  // namespace engine
