#pragma once

#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A font file that covers Latin and CJK text, or the best fallback installed.
const char* DefaultFontPath();

// Open fonts by file and pixel size. A file that can't be opened is reported once and then skipped.
// Starts SDL_ttf on first use and stops it (for its own share) when destroyed.
class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null when the file can't be opened.
    TTF_Font* Get(std::string_view path, int pixelSize);
    size_t size() const { return fonts_.size(); }

  private:
    struct Entry {
        std::string path;
        int pixelSize;
        TTF_Font* font;
    };

    std::vector<Entry> fonts_;  // few enough that a scan beats hashing the path
    std::vector<std::string> failed_;
    bool started_ = false;
};

}  // namespace engine
