#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// One packed image shared by many sprites; each device turns it into a texture when it first draws from it.
struct AtlasPage {
    SurfacePtr surface;
};

// Where a sprite's pixels are; a null page means its image could not be rasterised.
struct PackedSprite {
    std::shared_ptr<const AtlasPage> page;
    SDL_Rect rect{};
};

// Every image of an atlas rasterised at one scale and packed onto pages.
class PackedAtlas {
  public:
    static constexpr int kMaxPageSize = 2048;

    // scale: output pixels per design pixel.
    static PackedAtlas Build(std::span<const ImageSource> sources, float scale);

    const PackedSprite& Find(int index) const { return sprites_[index]; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // The pixel size of a design size at a scale; never below one pixel.
    static int PixelSize(int designPixels, float scale);

  private:
    std::vector<std::shared_ptr<AtlasPage>> pages_;
    std::vector<PackedSprite> sprites_;
};

}  // namespace engine
