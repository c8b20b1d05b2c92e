#include "platform/render/PageTextureCache.h"

namespace engine {

SDL_Texture* PageTextureCache::Get(const std::shared_ptr<const AtlasPage>& page) {
    if (!page || !page->surface) return nullptr;
    // A live entry at this address is this page: an expired one may be a freed page whose memory was reused.
    if (auto it = entries_.find(page.get()); it != entries_.end() && !it->second.page.expired()) {
        return it->second.texture.get();
    }
    std::erase_if(entries_, [](const auto& entry) { return entry.second.page.expired(); });
    TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, page->surface.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    SDL_Texture* raw = texture.get();
    entries_[page.get()] = Entry{page, std::move(texture)};
    return raw;
}

}  // namespace engine
