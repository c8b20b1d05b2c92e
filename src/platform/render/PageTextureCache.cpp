#include "platform/render/PageTextureCache.h"

#include <algorithm>
#include <vector>

#include "platform/render/SdlTypes.h"

namespace engine {

PageTextureCache::PageTextureCache(SDL_Renderer* renderer)
    : renderer_(renderer), releasesPixels_(renderer && SDL_RenderGetWindow(renderer) != nullptr) {
    SDL_RendererInfo info{};
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SDL_Texture* PageTextureCache::Get(const std::shared_ptr<const AtlasPage>& page) {
    if (!page) return nullptr;
    // A live entry at this address is this page: an expired one may be a freed page whose memory was reused.
    if (auto it = entries_.find(page.get()); it != entries_.end() && !it->second.page.expired()) {
        if (it->second.uploaded < page->rasterCount()) Upload(it->second, *page);
        it->second.lastUse = frame_;
        return it->second.texture.get();
    }
    std::erase_if(entries_, [](const auto& entry) { return entry.second.page.expired(); });
    TexturePtr texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         page->width(), page->height()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    if (!software_) {
        // A stretched draw filters in the gaps between rasters, which a GPU texture leaves undefined; a
        // software texture starts out cleared.
        const int rows = std::min(page->height(), 64);
        const std::vector<Uint32> zeros(static_cast<size_t>(page->width()) * rows, 0);
        for (int y = 0; y < page->height(); y += rows) {
            const SDL_Rect band{0, y, page->width(), std::min(rows, page->height() - y)};
            SDL_UpdateTexture(texture.get(), &band, zeros.data(), page->width() * 4);
        }
    }
    SDL_Texture* raw = texture.get();
    Entry& entry = entries_[page.get()];
    entry = Entry{page, std::move(texture), 0, frame_};
    Upload(entry, *page);
    return raw;
}

void PageTextureCache::BeginFrame() {
    ++frame_;
    // A look every few frames is enough: idle means hundreds of them.
    if (frame_ % 16 != 0) return;
    std::erase_if(entries_, [this](const auto& entry) {
        return entry.second.page.expired() || frame_ - entry.second.lastUse > kIdleFrames;
    });
}

void PageTextureCache::Upload(Entry& entry, const AtlasPage& page) {
    for (size_t i = entry.uploaded; i < page.rasterCount(); ++i) {
        if (!page.live(i)) continue;
        SurfacePtr scratch;
        const SDL_Surface* pixels = page.Pixels(i, scratch);
        if (!pixels) continue;
        const SDL_Rect rect = ToSdl(page.rect(i));
        if (SDL_UpdateTexture(entry.texture.get(), &rect, pixels->pixels, pixels->pitch) == 0 &&
            releasesPixels_) {
            page.ReleasePixels(i);
        }
    }
    entry.uploaded = page.rasterCount();
}

}  // namespace engine
