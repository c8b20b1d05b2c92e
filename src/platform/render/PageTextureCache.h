#pragma once

#include <memory>
#include <unordered_map>

#include "platform/render/PackedAtlas.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// The textures one renderer made from atlas pages, made on first use and brought up to date with the
// rasters added to a page since. A window's renderer keeps its textures for as long as their pages live,
// so a page lets go of the pixels it has uploaded; an offscreen renderer's textures go with it, so the
// pixels stay. Entries whose page is gone are dropped the next time a texture has to be made.
class PageTextureCache {
  public:
    explicit PageTextureCache(SDL_Renderer* renderer);

    // Null if the texture can't be made.
    SDL_Texture* Get(const std::shared_ptr<const AtlasPage>& page);
    size_t size() const { return entries_.size(); }
    bool releasesPixels() const { return releasesPixels_; }
    // For an offscreen renderer that is kept for many frames (a reused screenshot target): its textures
    // last as a window's do, so the pages need not keep what it has.
    void SetReleasesPixels(bool releases) { releasesPixels_ = releases; }

  private:
    struct Entry {
        std::weak_ptr<const AtlasPage> page;
        TexturePtr texture;
        size_t uploaded = 0;  // rasters of the page the texture has
    };

    void Upload(Entry& entry, const AtlasPage& page);

    SDL_Renderer* renderer_;
    bool releasesPixels_;
    bool software_;
    std::unordered_map<const AtlasPage*, Entry> entries_;
};

}  // namespace engine
