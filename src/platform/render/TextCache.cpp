/*
 * Renders strings to textures and keeps them in a list ordered by last use, with an index for
 * lookup. A hit moves to the front; a miss evicts from the back when full, then renders.
 * BeginFrame advances the frame count that ages the entries: one last drawn in frame 10 goes in
 * frame 131.
 */
#include "platform/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine {

void TextCache::BeginFrame() {
    ++frame_;
    // Most recent first, so the idle ones are at the back.
    while (!lru_.empty() && frame_ - lru_.back().lastUse > kIdleFrames) {
        // Erased before the pop, because the index key views the string that the list entry owns.
        index_.erase(Key{lru_.back().font, lru_.back().text});
        lru_.pop_back();
    }
}

TextTexture TextCache::Get(TTF_Font* font, std::string_view text, FontPicker pick, void* context) {
    if (!font || text.empty()) return {};
    if (auto it = index_.find(Key{font, text}); it != index_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        it->second->lastUse = frame_;
        return it->second->info;
    }
    if (lru_.size() >= capacity_) {
        index_.erase(Key{lru_.back().font, lru_.back().text});
        lru_.pop_back();
    }
    Entry entry{font, std::string(text), nullptr, {}, frame_};
    TTF_Font* made = pick ? pick(context, entry.text) : font;
    if (!made) made = font;
    SurfacePtr surface(TTF_RenderUTF8_Blended(made, entry.text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (surface) entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (entry.texture) {
        SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture.get(), SDL_ScaleModeLinear);
        entry.info = {entry.texture.get(), surface->w, surface->h};
    }
    // Failures are kept too, so a bad string is not retried every frame.
    lru_.push_front(std::move(entry));
    // The key must view the stored copy, since the caller's text may not outlive this call.
    index_.emplace(Key{font, lru_.front().text}, lru_.begin());
    return lru_.front().info;
}

}  // namespace engine
