#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Font.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {

// Typed loading of packaged resources by resource path: relative to the asset root, folders separated by
// "/", without a file extension ("atlas/atl_ui", "textures/background/back_01", "font/main"). The loader
// tries the extensions each kind comes in. Only atlases are shared (below); a missing or unreadable
// resource, or a path that is not a plain relative path, gives null (or no text), never an exception.
class Resources {
  public:
    // A folder of .svg/.png sprites. While an atlas from a folder is alive anywhere, loading that folder
    // again gives the same atlas, so screens and scenes that draw the same sprites rasterise them once;
    // the atlas goes when its last holder lets go.
    static std::shared_ptr<SpriteAtlas> LoadAtlas(std::string_view path);
    // Forgets the shared atlas of a path: the next LoadAtlas reads the folder again, while holders of the
    // old one keep it until they let go.
    static void UnloadAtlas(std::string_view path);
    // How many shared atlases are alive now.
    static size_t LiveAtlasCount();

    // One .svg or .png image as a one-sprite atlas; the sprite is named after the file. Pivot and pixels
    // per unit come from the folder's atlas.json entry for that name, as for an atlas.
    static std::shared_ptr<const Sprite> LoadSprite(std::string_view path);

    // A font, in the first form found:
    //   a folder: a bitmap font, glyph images plus "glyphs.json", shaped
    //     { "lineHeight": 64, "spacing": 2,
    //       "glyphs": { "0": "num_0", ",": { "sprite": "num_comma", "advance": 14 }, " ": { "advance": 20 } }
    //       }
    //     (a glyph is a sprite name, or an object with an optional sprite and advance in design pixels;
    //     the advance defaults to the sprite's width, the line height to the tallest glyph);
    //   a .ttf, .otf or .ttc file;
    //   a .json file naming font files in order of preference, { "files": ["/usr/share/fonts/..."] },
    //     so a font can come from the system instead of the package (relative names are looked up next
    //     to the .json file); the first file that exists wins.
    static std::shared_ptr<const Font> LoadFont(std::string_view path);

    // The text of a .json or .txt file, as stored.
    static std::optional<std::string> LoadText(std::string_view path);

    // The file of a resource path with the first of these extensions that exists as a regular file
    // (an empty extension means the path as it is); empty if none does.
    static std::string FindFile(std::string_view path, std::initializer_list<std::string_view> extensions);
    // The folder of a resource path; empty if there is none.
    static std::string FindFolder(std::string_view path);

    // Relative, non-empty segments, no "." or ".." (so a path can't leave the asset root).
    static bool IsResourcePath(std::string_view path);
    // The last segment: the name a resource is known by.
    static std::string_view NameOf(std::string_view path);

    static constexpr const char* kGlyphMapFile = "glyphs.json";
};

}  // namespace engine
