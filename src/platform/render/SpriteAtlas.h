#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/PackedAtlas.h"
#include "platform/render/Sprite.h"

namespace engine {

// The sprites of one folder of .svg and .png files, named by file stem. An optional atlas.json gives
// per-sprite settings: { "name": { "pivot": [x, y], "ppu": pixelsPerUnit } }.
// Images are rasterised and packed the first time they are needed at a given scale, and kept per scale,
// so each screen size (and a screenshot at another size) gets pixels made for it.
class SpriteAtlas : public std::enable_shared_from_this<SpriteAtlas> {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;
    // Scales are rounded to this step so rounding noise does not rasterise again.
    static constexpr float kScaleStep = 1.0f / 64.0f;
    // Packed scales kept at once; the least recently used goes first.
    static constexpr size_t kMaxScales = 4;

    // Null when the folder doesn't exist; files that fail to load are reported on stderr and left out.
    static std::shared_ptr<SpriteAtlas> LoadFolder(const std::string& folderPath);
    // An atlas of one picture that did not come with the game (a downloaded banner), at its own size.
    static std::shared_ptr<SpriteAtlas> FromImage(std::string name, ImageSource source);

    // Null for an unknown name. The sprite keeps its atlas alive.
    std::shared_ptr<const Sprite> Get(std::string_view name) const;
    size_t spriteCount() const { return sprites_.size(); }
    const std::string& folder() const { return folder_; }

    // The sprite's pixels at `scale` (output pixels per design pixel), packing the atlas at that scale
    // the first time it is asked for.
    PackedSprite Packed(const Sprite& sprite, float scale) const;
    int PageCount(float scale) const;

    static float QuantiseScale(float scale);

  private:
    struct Private {
        explicit Private() = default;
    };

  public:
    // Use LoadFolder.
    SpriteAtlas(Private, std::string folder) : folder_(std::move(folder)) {}

  private:
    struct CachedScale {
        PackedAtlas packed;
        uint64_t lastUse = 0;
    };
    const PackedAtlas& AtScale(float scale) const;

    std::string folder_;
    std::vector<Sprite> sprites_;
    std::vector<ImageSource> sources_;
    std::map<std::string, size_t, std::less<>> byName_;
    mutable std::map<int, CachedScale> scales_;  // by scale in steps
    mutable uint64_t useCounter_ = 0;
};

}  // namespace engine
