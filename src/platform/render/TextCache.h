#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/SdlHandles.h"

namespace engine {

struct TextTexture {
    SDL_Texture* texture = nullptr;  // null when nothing can be drawn (empty text, render failure)
    int width = 0;
    int height = 0;
};

// Strings rendered by one renderer, kept white so that one texture serves every tint and fade; the least
// recently used are dropped beyond the capacity, and any not drawn for a while (a counter's old values,
// the labels of a hidden screen). An unchanged label costs a lookup, not a rasterisation.
class TextCache {
  public:
    static constexpr size_t kDefaultCapacity = 256;
    // Frames of the renderer a string is kept without being drawn.
    static constexpr uint64_t kIdleFrames = 120;

    explicit TextCache(SDL_Renderer* renderer, size_t capacity = kDefaultCapacity)
        : renderer_(renderer), capacity_(capacity > 0 ? capacity : 1) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    TextTexture Get(TTF_Font* font, std::string_view text) { return Get(font, text, nullptr, nullptr); }
    // Keyed by font, but made with the font that pick returns for the text (called on a miss only), so
    // that a fallback font is chosen once per string rather than once per frame.
    using FontPicker = TTF_Font* (*)(void* context, std::string_view text);
    TextTexture Get(TTF_Font* font, std::string_view text, FontPicker pick, void* context);
    size_t size() const { return lru_.size(); }
    // Called once a frame drawn on the renderer, before its drawing: drops the strings left idle.
    void BeginFrame();

  private:
    struct Entry {
        TTF_Font* font;
        std::string text;
        TexturePtr texture;
        TextTexture info;
        uint64_t lastUse = 0;  // the frame it was last drawn
    };
    // Views into the entry's own string: list nodes never move.
    struct Key {
        TTF_Font* font;
        std::string_view text;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.text) ^ (std::hash<const void*>()(k.font) * 31);
        }
    };

    SDL_Renderer* renderer_;
    size_t capacity_;
    uint64_t frame_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
};

}  // namespace engine
