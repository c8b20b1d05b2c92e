#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the result screen under its root (a Canvas goes on the root) and wires it into the root's
// UI_Result, which it adds when the root has none.
void BuildResultScreen(engine::World& world, engine::GameObject& screenRoot);

}  // namespace pimoly
