#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/render/ImageSource.h"
#include "platform/render/PackedAtlas.h"
#include "platform/render/RasterFrame.h"
#include "platform/render/RasterWorkers.h"
#include "platform/render/Sprite.h"

namespace engine {

// The sprites of one folder of .svg and .png files, named by file stem. An optional atlas.json gives
// per-sprite settings: { "name": { "pivot": [x, y], "ppu": pixelsPerUnit } }.
// Each sprite is rasterised at the pixel sizes it is drawn at, so that it is drawn 1:1 (a plain copy, no
// stretch), and the rasters are packed onto shared pages as they are made. A size that is only passed
// through (a scale animation) is drawn stretched from the nearest raster instead: a new size is
// rasterised once it has been asked for on most of several frames, a few per frame, and each sprite
// keeps its few most recently used sizes.
class SpriteAtlas : public std::enable_shared_from_this<SpriteAtlas> {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;
    // Sizes kept per sprite: a sprite moving by fractions of a pixel is drawn one pixel wider or taller
    // now and then, and may also be drawn in the UI.
    static constexpr size_t kRastersPerSprite = 6;
    // Sizes asked for but not rasterised yet, watched per sprite to see whether they last.
    static constexpr size_t kWatchedSizes = 4;
    // A size lasts when it was asked for on this many of the last 16 frames.
    static constexpr int kStableFrames = 8;
    // Frames between two new sizes of one sprite, so that a slow animation does not rasterise steadily.
    static constexpr uint64_t kRasterCooldownFrames = 8;
    // Larger sizes (a sprite scaled far beyond the screen) are stretched rather than rasterised.
    static constexpr int kMaxRasterSide = 4096;
    // Rasters of at least this many pixels are made in the background where the frame allows (a few
    // milliseconds of vector art each); until then the sprite is stretched from what it has, or from a
    // stand-in of a quarter of each side made at once (a sixteenth of the work).
    static constexpr int kBackgroundPixels = 256 * 256;
    static constexpr int kStandInDivisor = 4;

    // Null when the folder doesn't exist; files that fail to load are reported on stderr and left out.
    static std::shared_ptr<SpriteAtlas> LoadFolder(const std::string& folderPath);
    // One image of a folder as a one-sprite atlas, with its settings from the folder's atlas.json.
    static std::shared_ptr<SpriteAtlas> LoadFile(const std::string& folderPath, const std::string& fileName);
    // An atlas of one picture that did not come with the game (a downloaded banner), at its own size.
    static std::shared_ptr<SpriteAtlas> FromImage(std::string name, ImageSource source);

    // Null for an unknown name. The sprite keeps its atlas alive.
    std::shared_ptr<const Sprite> Get(std::string_view name) const;
    size_t spriteCount() const { return sprites_.size(); }
    const std::string& folder() const { return folder_; }

    // What to draw the sprite from when it is drawn `size` output pixels big: its raster of exactly that
    // size if it has one or may make one now, else the nearest it has, to be stretched. `natural` is its
    // size at the screen's density and object scale 1, rasterised first when nothing it has comes close.
    PackedSprite Raster(const Sprite& sprite, PixelSize size, PixelSize natural, RasterFrame& frame) const;
    // The sprite's pixels at `scale` (output pixels per design pixel), rasterised now if need be.
    PackedSprite Packed(const Sprite& sprite, float scale) const;
    // Pages that hold a raster in use.
    int PageCount() const { return packed_.livePageCount(); }

  private:
    struct Private {
        explicit Private() = default;
    };

  public:
    // Use LoadFolder.
    SpriteAtlas(Private, std::string folder) : folder_(std::move(folder)) {}

  private:
    static std::shared_ptr<SpriteAtlas> LoadFiles(const std::string& folderPath,
                                                  const std::vector<std::string>& fileNames,
                                                  const nlohmann::json& settings, bool wholeFolder);

    struct CachedRaster {
        PixelSize size{};  // 0 × 0: a free slot
        PackedAtlas::Placed placed;
        uint64_t lastUse = 0;
        uint64_t lastFrame = 0;
    };
    struct WatchedSize {
        PixelSize size{};
        uint64_t lastFrame = 0;
        uint32_t seen = 0;  // bit n: asked for n frames before lastFrame
    };
    // Fixed slots, so that a steady frame does not allocate.
    struct SpriteRasters {
        std::array<CachedRaster, kRastersPerSprite> rasters;
        std::array<WatchedSize, kWatchedSizes> watched;
        uint64_t lastMadeFrame = 0;
        bool any = false;
        // A raster being made in the background, at most one per sprite.
        std::shared_ptr<RasterJob> job;
    };

    CachedRaster* Find(SpriteRasters& r, PixelSize size) const;
    // The raster to stretch to `size`: the smallest that covers it, else the largest.
    CachedRaster* Nearest(SpriteRasters& r, PixelSize size) const;
    // Null when every slot was drawn from this frame: a sprite drawn at many sizes at once (particles)
    // stretches the rest rather than rasterising them over each other.
    CachedRaster* Make(SpriteRasters& r, int index, PixelSize size, uint64_t frame) const;
    // Make, or where the frame allows and the raster is big, a job for the workers: then the stand-in
    // if the sprite has nothing yet, else null (the caller stretches what there is).
    CachedRaster* MakeOrQueue(SpriteRasters& r, int index, PixelSize size, const RasterFrame& frame) const;
    // The finished background raster put in a slot; null while it is not finished (the frame can wait
    // only when it is a one-off or not a window's).
    CachedRaster* Collect(SpriteRasters& r, int index, const RasterFrame& frame) const;
    CachedRaster* Slot(SpriteRasters& r, uint64_t frame) const;
    void Use(CachedRaster& c, uint64_t frame) const;
    static bool Lasts(SpriteRasters& r, PixelSize size, uint64_t frame);

    std::string folder_;
    std::vector<Sprite> sprites_;
    std::shared_ptr<std::vector<ImageSource>> sources_ = std::make_shared<std::vector<ImageSource>>();
    std::map<std::string, size_t, std::less<>> byName_;
    mutable PackedAtlas packed_{sources_};
    mutable std::vector<SpriteRasters> rasters_;  // by sprite index
    mutable uint64_t useCounter_ = 0;
};

}  // namespace engine
