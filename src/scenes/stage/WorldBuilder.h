#pragma once

#include "world/WorldLayout.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace pimoly {

// Builds the world under `background`: the background picture, four cloud and far layers, the ring of
// three presets of blocks with their obstacles and item slots, the five theme sets, the best-score flag
// with its coins and the effect layers; the map controller goes on `background` last, once it has
// everything to collect.
void BuildWorld(engine::World& world, engine::GameObject& background);

}  // namespace pimoly
