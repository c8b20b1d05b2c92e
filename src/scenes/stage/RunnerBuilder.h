#pragma once

#include "platform/animation/AnimationCurve.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// The runner's scene data: the object "Player" with its characters Tamo and Mirn, their colliders,
// animators and jump curves, the shield bubble, the stun stars and the effects. Returns "Player".
engine::GameObject* BuildRunner(engine::World& world);

// The jump curves every character carries: rise and fall per frame by seconds of game time.
engine::AnimationCurve RunnerUpCurve();
engine::AnimationCurve RunnerDownCurve();

// Where a character's feet sit below the runner's pivot, and its collider (centred above the feet).
inline constexpr float kRunnerFeetY = -1.33f;
inline constexpr float kRunnerColliderWidth = 0.5f;
inline constexpr float kRunnerColliderHeight = 1.0f;
// The collider reaches this far below the feet, so a runner on the ground dips into a hole's collider
// (which sits lower than the ground) and a jumping one leaves it.
inline constexpr float kRunnerColliderBelowFeet = 0.25f;

}  // namespace pimoly
