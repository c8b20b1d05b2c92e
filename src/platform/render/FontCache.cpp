/*
 * Finds installed fonts and opens them once per path, pixel size and outline. Covering starts at a
 * given path and follows FallbackFontPath from font to font, opening each through Get, until one
 * has glyphs for the whole text. Get looks among the open fonts, then among the failed paths, and
 * only then opens the file. The cache owns the fonts it returns, so callers must not close them or
 * use them after it is destroyed.
 */
#include "platform/render/FontCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/AssetFiles.h"
#include "platform/render/Font.h"

namespace engine {

const char* DefaultFontPath() {
    static const char* const kCandidates[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    // Looked up on the first call only; a font installed later is not noticed until the program
    // restarts.
    static const char* const found = [] {
        std::error_code ec;
        for (const char* path : kCandidates) {
            if (std::filesystem::exists(path, ec)) return path;
        }
        // With neither installed the result is still a path, not null, so the failure shows up
        // when Get opens it.
        return kCandidates[0];
    }();
    return found;
}

namespace {

constexpr const char* kDisplayLatin = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr const char* kDisplayJapanese = "/usr/share/fonts/opentype/mplus/Mplus1-ExtraBold.otf";

bool Exists(const char* path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

const char* DisplayFontPath() {
    // A machine without the display faces draws titles with the default font rather than nothing.
    static const char* const found = Exists(kDisplayLatin)      ? kDisplayLatin
                                     : Exists(kDisplayJapanese) ? kDisplayJapanese
                                                                : DefaultFontPath();
    return found;
}

const char* FallbackFontPath(std::string_view path) {
    // Each step moves towards the default font, which has no successor, so a walk along the chain
    // ends.
    if (path == kDisplayLatin) return Exists(kDisplayJapanese) ? kDisplayJapanese : DefaultFontPath();
    if (path == kDisplayJapanese) return DefaultFontPath();
    return nullptr;
}

TTF_Font* FontCache::Covering(std::string_view path, int pixelSize, int outline, std::string_view text) {
    TTF_Font* font = Get(path, pixelSize, outline);
    for (const char* next = FallbackFontPath(path); next; next = FallbackFontPath(next)) {
        bool covered = font != nullptr;
        if (covered) {
            ForEachCodepoint(text, [&](char32_t c) {
                // Control characters such as a newline need no glyph. Empty text is covered by the
                // first font that opens.
                covered = covered && (c < 0x20 || TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)));
            });
        }
        if (covered) return font;
        // A fallback that won't open leaves the earlier font in place, so an incomplete font is
        // returned rather than null.
        if (TTF_Font* fallback = Get(next, pixelSize, outline)) font = fallback;
    }
    return font;
}

FontCache::~FontCache() {
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (const Entry& entry : fonts_) TTF_CloseFont(entry.font);
    if (started_) TTF_Quit();
}

TTF_Font* FontCache::Get(std::string_view path, int pixelSize, int outline) {
    // Clamped before the lookup, so sizes 0 and 1 share one entry.
    pixelSize = std::max(pixelSize, 1);
    outline = std::max(outline, 0);
    for (const Entry& entry : fonts_) {
        if (entry.pixelSize == pixelSize && entry.outline == outline && entry.path == path) return entry.font;
    }
    // Failure is remembered by path alone: one failed open rules the file out at every size and
    // outline.
    if (std::find(failed_.begin(), failed_.end(), path) != failed_.end()) return nullptr;
    if (!started_) {
        if (TTF_Init() != 0) {
            std::fprintf(stderr, "FontCache: can't start SDL_ttf: %s\n", TTF_GetError());
            return nullptr;
        }
        started_ = true;
    }
    std::string file(path);
    // The font reads its file while it lives, so the stream goes with it (closed by TTF_CloseFont).
    SDL_RWops* stream = AssetFiles::Open(file);
    TTF_Font* font = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (!font) {
        std::fprintf(stderr, "FontCache: can't open font %s: %s\n", file.c_str(), TTF_GetError());
        failed_.push_back(std::move(file));
        return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_.push_back({std::move(file), pixelSize, outline, font});
    return font;
}

}  // namespace engine
