#pragma once

#include <memory>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/ShelfPacker.h"

namespace engine {

// One image shared by many rasters, filled in as rasters are added; each device makes its own texture of
// it and brings that up to date when rasters are added. A raster's pixels stay here only until a device
// that keeps its texture for the page's lifetime (a window's) has them: any other device that needs them
// later gets them rasterised again from the source.
class AtlasPage {
  public:
    AtlasPage(int width, int height, std::shared_ptr<const std::vector<ImageSource>> sources)
        : width_(width), height_(height), sources_(std::move(sources)) {}
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Rasters ever put on the page, live or retired; new ones only ever come at the end.
    size_t rasterCount() const { return rasters_.size(); }
    const PixelRect& rect(size_t raster) const { return rasters_[raster].rect; }
    bool live(size_t raster) const { return rasters_[raster].live; }
    size_t liveCount() const { return live_; }
    bool keepsPixels(size_t raster) const { return rasters_[raster].pixels != nullptr; }

    // A raster's pixels: the kept ones, or made again from its source into `scratch`. Null on failure.
    const SDL_Surface* Pixels(size_t raster, SurfacePtr& scratch) const;
    // Lets go of a raster's kept pixels: a device holds them for as long as the page lives.
    void ReleasePixels(size_t raster) const { rasters_[raster].pixels.reset(); }

    size_t Add(const PixelRect& rect, int source, SurfacePtr pixels);
    // Nothing draws from the raster any more; its place stays taken.
    void Retire(size_t raster);

  private:
    struct Raster {
        PixelRect rect;
        int source;
        // Kept until a device that keeps its texture has them; the only state a device changes.
        mutable SurfacePtr pixels;
        bool live = true;
    };

    int width_;
    int height_;
    std::shared_ptr<const std::vector<ImageSource>> sources_;
    std::vector<Raster> rasters_;
    size_t live_ = 0;
};

// Where a sprite's pixels are; a null page means its image could not be rasterised.
struct PackedSprite {
    std::shared_ptr<const AtlasPage> page;
    PixelRect rect{};
    size_t raster = 0;  // on the page
};

// The rasters of one atlas, packed onto shared pages as they are made. Pages live while a raster on them
// does; a page that has gone takes no more rasters.
class PackedAtlas {
  public:
    // Small enough that an atlas that needs a few sprites does not cost a big texture on every device;
    // anything larger gets a page of its own size.
    static constexpr int kPageSize = 256;

    explicit PackedAtlas(std::shared_ptr<const std::vector<ImageSource>> sources)
        : sources_(std::move(sources)) {}

    // A raster on one of this atlas's pages, which only its owner changes.
    struct Placed {
        std::shared_ptr<AtlasPage> page;
        PixelRect rect{};
        size_t raster = 0;

        PackedSprite packed() const { return {page, rect, raster}; }
        // Takes the raster off its page, so that a page nobody draws from any more goes away.
        void Retire() {
            if (page) page->Retire(raster);
            page.reset();
        }
    };

    // Source `index` rasterised at exactly width × height and put on a page; a null page when it can't be
    // rasterised.
    Placed Add(int index, int width, int height);
    // Pixels of source `index` rasterised elsewhere (null: they could not be) put on a page.
    Placed AddPixels(int index, SurfacePtr image);
    const std::shared_ptr<const std::vector<ImageSource>>& sources() const { return sources_; }
    int livePageCount() const;

    // The pixel size of a design size at a scale; never below one pixel.
    static int PixelSize(int designPixels, float scale);

  private:
    std::shared_ptr<const std::vector<ImageSource>> sources_;
    ShelfPacker packer_{kPageSize, 1};
    std::vector<std::weak_ptr<AtlasPage>> pages_;  // by the packer's page number
};

}  // namespace engine
