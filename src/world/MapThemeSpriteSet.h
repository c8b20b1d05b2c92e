#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Sprite.h"

namespace pimoly {

// The ground sprites of one map theme: 0 plain ground, 1 block before a hole, 2 block after a hole, 3 hole.
struct MapThemeSpriteSet {
    int32_t MapSkinType = 0;
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;
};

}  // namespace pimoly
