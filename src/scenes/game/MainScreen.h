#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the main menu under the screen's root (a Canvas goes on the root) and wires it into the root's
// UI_Main, which it adds when the root has none.
void BuildMainScreen(engine::World& world, engine::GameObject& screenRoot);

}  // namespace pimoly
