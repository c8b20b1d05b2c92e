#pragma once

#include <memory>
#include <unordered_map>

#include "platform/render/PackedAtlas.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// The textures one renderer made from atlas pages, made on first use. Entries whose page is gone are
// dropped the next time a texture has to be made.
class PageTextureCache {
  public:
    explicit PageTextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Null if the texture can't be made.
    SDL_Texture* Get(const std::shared_ptr<const AtlasPage>& page);
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const AtlasPage> page;
        TexturePtr texture;
    };

    SDL_Renderer* renderer_;
    std::unordered_map<const AtlasPage*, Entry> entries_;
};

}  // namespace engine
