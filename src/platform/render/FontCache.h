#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/SdlHandles.h"

namespace engine {

// A font file that covers Latin and CJK text, or the best fallback installed.
const char* DefaultFontPath();
// The face of titles, prompts and buttons: bold and rounded for Latin letters. Text it has no glyphs for
// is drawn with the next font of its chain (a heavy Japanese face, then the default font).
const char* DisplayFontPath();
// The next font of a chain, or null at its end.
const char* FallbackFontPath(std::string_view path);

// Open fonts by file and pixel size. A file that can't be opened is reported once and then skipped.
// Starts SDL_ttf on first use and stops it (for its own share) when destroyed.
class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null when the file can't be opened. An outline above 0 gives the font's outline, that many pixels
    // wide, as its own instance.
    TTF_Font* Get(std::string_view path, int pixelSize, int outline = 0);
    // The font of path's chain that has a glyph for every character of the text (the chain's last one
    // when none has them all).
    TTF_Font* Covering(std::string_view path, int pixelSize, int outline, std::string_view text);
    size_t size() const { return fonts_.size(); }

  private:
    struct Entry {
        std::string path;
        int pixelSize;
        int outline;
        TTF_Font* font;
    };

    std::vector<Entry> fonts_;  // few enough that a scan beats hashing the path
    std::vector<std::string> failed_;
    bool started_ = false;
};

}  // namespace engine
