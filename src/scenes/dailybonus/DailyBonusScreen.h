#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Lays out the daily bonus screen under its root: the purse at the top left (where picked-up coins fly),
// the countdown with its stopwatch and warning panel at the top centre, the two notices in the middle and
// the coin burst on the purse.
void BuildDailyBonusScreen(engine::World& world, engine::GameObject& screenRoot);

}  // namespace pimoly
