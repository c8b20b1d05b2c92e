/*
 * Packs rasterised images onto shared pages. PackedAtlas asks the packer for a place, finds or
 * makes the page with that number, and hands the raster to it. The atlas holds pages weakly, so
 * the returned Placed is what keeps a page alive.
 */
#include "platform/render/PackedAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

const SDL_Surface* AtlasPage::Pixels(size_t raster, SurfacePtr& scratch) const {
    const Raster& r = rasters_[raster];
    if (r.pixels) return r.pixels.get();
    scratch = (*sources_)[r.source].Rasterise(r.rect.w, r.rect.h);
    return scratch.get();
}

size_t AtlasPage::Add(const PixelRect& rect, int source, SurfacePtr pixels) {
    rasters_.push_back({rect, source, std::move(pixels), true});
    ++live_;
    // Rasters are never erased, so this index stays valid for the page's lifetime.
    return rasters_.size() - 1;
}

void AtlasPage::Retire(size_t raster) {
    Raster& r = rasters_[raster];
    // Retiring twice must not lower the live count twice.
    if (!r.live) return;
    r.live = false;
    r.pixels.reset();
    --live_;
}

int PackedAtlas::PixelSize(int designPixels, float scale) {
    // A design size of 33 at scale 0.5 gives 16.5, rounded to 17; 1 at 0.25 rounds to 0 and is
    // raised to 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(designPixels) * scale)));
}

PackedAtlas::Placed PackedAtlas::Add(int index, int width, int height) {
    return AddPixels(index, (*sources_)[index].Rasterise(width, height));
}

PackedAtlas::Placed PackedAtlas::AddPixels(int index, SurfacePtr image) {
    if (!image) return {};
    // A page nobody draws from has gone with its texture: close it rather than bring it back half used.
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
        if (pages_[p].expired()) packer_.Close(p);
    }
    const ShelfPacker::Placement at = packer_.Insert(image->w, image->h);
    std::shared_ptr<AtlasPage> page;
    if (at.page < static_cast<int>(pages_.size())) page = pages_[at.page].lock();
    if (!page) {
        // A shared page is made at its full size, so that it never outgrows a texture made of it.
        const ShelfPacker::Size used = packer_.UsedSize(at.page);
        // A used size of 300 × 40 makes a 300 × 40 page; 200 × 40 makes a full 256 × 256 one.
        const bool own = used.width > kPageSize || used.height > kPageSize;
        page = std::make_shared<AtlasPage>(own ? used.width : kPageSize, own ? used.height : kPageSize,
                                           sources_);
        if (at.page >= static_cast<int>(pages_.size())) pages_.resize(at.page + 1);
        pages_[at.page] = page;
    }
    // The size must be read before the image is moved into the page.
    const PixelRect rect{at.x, at.y, image->w, image->h};
    const size_t raster = page->Add(rect, index, std::move(image));
    return {std::move(page), rect, raster};
}

int PackedAtlas::livePageCount() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return !p.expired(); }));
}

}  // namespace engine
