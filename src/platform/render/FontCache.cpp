#include "platform/render/FontCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace engine {

const char* DefaultFontPath() {
    static const char* const kCandidates[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    static const char* const found = [] {
        std::error_code ec;
        for (const char* path : kCandidates) {
            if (std::filesystem::exists(path, ec)) return path;
        }
        return kCandidates[0];
    }();
    return found;
}

FontCache::~FontCache() {
    for (const Entry& entry : fonts_) TTF_CloseFont(entry.font);
    if (started_) TTF_Quit();
}

TTF_Font* FontCache::Get(std::string_view path, int pixelSize) {
    pixelSize = std::max(pixelSize, 1);
    for (const Entry& entry : fonts_) {
        if (entry.pixelSize == pixelSize && entry.path == path) return entry.font;
    }
    if (std::find(failed_.begin(), failed_.end(), path) != failed_.end()) return nullptr;
    if (!started_) {
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "FontCache: can't start SDL_ttf: %s\n", TTF_GetError());
            return nullptr;
        }
        started_ = true;
    }
    std::string file(path);
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        std::fprintf(stderr, "FontCache: can't open font %s: %s\n", file.c_str(), TTF_GetError());
        failed_.push_back(std::move(file));
        return nullptr;
    }
    fonts_.push_back({std::move(file), pixelSize, font});
    return font;
}

}  // namespace engine
