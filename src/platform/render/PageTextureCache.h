#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/PackedAtlas.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// The textures one renderer made from atlas pages, made on first use and brought up to date with the
// rasters added to a page since. A window's renderer keeps its textures while it draws from them, so a
// page lets go of the pixels it has uploaded; an offscreen renderer's textures go with it, so the pixels
// stay. A texture nothing has drawn from for a while (the pictures of a hidden screen) is dropped and
// made again, from the pages' sources, when it is drawn from again. Entries whose page is gone are
// dropped too.
class PageTextureCache {
  public:
    // Frames of this renderer a texture is kept without being drawn from: a few seconds, so that what
    // shows now and then during a run (coins, obstacles, the power mode) keeps its texture.
    static constexpr uint64_t kIdleFrames = 300;

    explicit PageTextureCache(SDL_Renderer* renderer);

    // Null if the texture can't be made.
    SDL_Texture* Get(const std::shared_ptr<const AtlasPage>& page);
    size_t size() const { return entries_.size(); }
    // Called once a frame drawn on the renderer, before its drawing: drops the textures left idle.
    void BeginFrame();
    bool releasesPixels() const { return releasesPixels_; }
    // For an offscreen renderer that is kept for many frames (a reused screenshot target): its textures
    // last as a window's do, so the pages need not keep what it has.
    void SetReleasesPixels(bool releases) { releasesPixels_ = releases; }

  private:
    struct Entry {
        std::weak_ptr<const AtlasPage> page;
        TexturePtr texture;
        size_t uploaded = 0;   // rasters of the page the texture has
        uint64_t lastUse = 0;  // the frame it was last drawn from
    };

    void Upload(Entry& entry, const AtlasPage& page);

    SDL_Renderer* renderer_;
    bool releasesPixels_;
    bool software_;
    uint64_t frame_ = 0;
    std::unordered_map<const AtlasPage*, Entry> entries_;
};

}  // namespace engine
