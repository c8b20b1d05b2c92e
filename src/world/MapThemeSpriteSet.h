#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Sprite.h"

namespace engine {
class AnimatorController;
}

namespace pimoly {

// The ground sprites of one map theme: 0 plain ground, 1 block before a hole, 2 block after a hole, 3 hole.
struct MapThemeSpriteSet {
    int32_t MapSkinType = 0;
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;
    // Where the sprites come from, so a theme not shown can let them go and load them again when it is:
    // the atlas's resource path and the sprites' names in slot order. Empty: the sprites are fixed.
    std::string atlasPath;
    std::vector<std::string> spriteNames;
    // The theme's own look of the low obstacle, drawn in place of the skin's while the theme is shown (the
    // Mirn mode's candy world, which lays only low obstacles); null draws the skin's obstacle animations.
    std::shared_ptr<const engine::AnimatorController> lowObstacle;
};

}  // namespace pimoly
