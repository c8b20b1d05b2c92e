#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the logo screen under its root (a Canvas goes on the root): the title picture with Tamo and
// Mirn and the "with Mirn" line, centred at every screen shape, and the Logo that animates them.
void BuildLogoScreen(engine::World& world, engine::GameObject& screenRoot);

}  // namespace pimoly
