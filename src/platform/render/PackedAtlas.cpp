#include "platform/render/PackedAtlas.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/render/ShelfPacker.h"

namespace engine {

int PackedAtlas::PixelSize(int designPixels, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(designPixels) * scale)));
}

PackedAtlas PackedAtlas::Build(std::span<const ImageSource> sources, float scale) {
    PackedAtlas atlas;
    atlas.sprites_.resize(sources.size());

    std::vector<SurfacePtr> images(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        images[i] = sources[i].Rasterise(PixelSize(sources[i].designWidth(), scale),
                                         PixelSize(sources[i].designHeight(), scale));
    }
    std::vector<size_t> tallestFirst(sources.size());
    std::iota(tallestFirst.begin(), tallestFirst.end(), size_t{0});
    std::stable_sort(tallestFirst.begin(), tallestFirst.end(), [&](size_t a, size_t b) {
        const int ha = images[a] ? images[a]->h : 0;
        const int hb = images[b] ? images[b]->h : 0;
        return ha > hb;
    });

    ShelfPacker packer(kMaxPageSize, 1);
    std::vector<ShelfPacker::Placement> placements(sources.size());
    for (size_t i : tallestFirst) {
        if (images[i]) placements[i] = packer.Insert(images[i]->w, images[i]->h);
    }

    for (int p = 0; p < packer.pageCount(); ++p) {
        const ShelfPacker::Size used = packer.UsedSize(p);
        auto page = std::make_shared<AtlasPage>();
        page->surface.reset(
            SDL_CreateRGBSurfaceWithFormat(0, used.width, used.height, 32, SDL_PIXELFORMAT_RGBA32));
        if (page->surface) SDL_FillRect(page->surface.get(), nullptr, 0);
        atlas.pages_.push_back(std::move(page));
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        SDL_Surface* image = images[i].get();
        if (!image) continue;
        const auto& page = atlas.pages_[placements[i].page];
        if (!page->surface) continue;
        SDL_Rect dst{placements[i].x, placements[i].y, image->w, image->h};
        // A straight copy, alpha included: blending onto the empty page would darken soft edges.
        SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
        if (SDL_BlitSurface(image, nullptr, page->surface.get(), &dst) != 0) continue;
        atlas.sprites_[i] = {page, {placements[i].x, placements[i].y, image->w, image->h}};
    }
    return atlas;
}

}  // namespace engine
