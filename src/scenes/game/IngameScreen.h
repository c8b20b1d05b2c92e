#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the in-game HUD and its popups under the screen's root (a Canvas goes on the root) and wires
// them into the root's UI_Ingame, which it adds when the root has none.
void BuildIngameScreen(engine::World& world, engine::GameObject& screenRoot);

}  // namespace pimoly
