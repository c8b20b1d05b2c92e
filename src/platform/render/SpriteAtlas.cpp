/*
 * Turns image files into named sprites and gives each draw a packed raster to draw from. Loading
 * gives a sprite one index, which also finds its image source and its table of cached rasters. A
 * draw goes through Raster: it takes in a finished background raster, looks for the exact size,
 * then makes a new raster or settles for the nearest one, to be stretched. The RasterFrame passed
 * in limits how much may be made, and Raster updates its budget and counters.
 */
#include "platform/render/SpriteAtlas.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/AssetFiles.h"
#include "platform/Threads.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

struct SpriteSettings {
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = SpriteAtlas::kDefaultPixelsPerUnit;
};

// The result is an object whatever the file holds, so LoadFiles can walk it and SettingsFor can
// search it. Text that doesn't parse gives a discarded value rather than an exception, and fails
// the same is_object test as an array.
nlohmann::json ReadSettingsFile(const std::string& folder) {
    const std::string file = folder + "/atlas.json";
    const std::optional<std::string> text = AssetFiles::Read(file);
    if (!text) return nlohmann::json::object();
    nlohmann::json settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) {
        std::fprintf(stderr, "SpriteAtlas: %s is not a JSON object; using defaults\n", file.c_str());
        return nlohmann::json::object();
    }
    return settings;
}

// Each field is judged on its own: a bad pivot is reported and stays at the centre while a good
// ppu beside it still counts. An entry that is not an object has neither field and gives the
// defaults.
SpriteSettings SettingsFor(const nlohmann::json& all, const std::string& name, const std::string& folder) {
    SpriteSettings settings;
    const auto it = all.find(name);
    if (it == all.end()) return settings;
    const nlohmann::json& entry = *it;
    auto warn = [&](const char* what) {
        std::fprintf(stderr, "SpriteAtlas: %s/atlas.json: bad %s for \"%s\"; using the default\n",
                     folder.c_str(), what, name.c_str());
    };
    if (const auto pivot = entry.find("pivot"); pivot != entry.end()) {
        if (pivot->is_array() && pivot->size() == 2 && (*pivot)[0].is_number() && (*pivot)[1].is_number()) {
            settings.pivot = {(*pivot)[0].get<float>(), (*pivot)[1].get<float>()};
        } else {
            warn("pivot");
        }
    }
    if (const auto ppu = entry.find("ppu"); ppu != entry.end()) {
        // Sprite::size divides by this value, so zero and negative numbers are refused.
        if (ppu->is_number() && ppu->get<float>() > 0.0f) {
            settings.pixelsPerUnit = ppu->get<float>();
        } else {
            warn("ppu");
        }
    }
    return settings;
}

bool IsImageName(const std::string& name) {
    std::string ext = fs::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg" || ext == ".png";
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFolder(const std::string& folderPath) {
    std::optional<std::vector<std::string>> names = AssetFiles::List(folderPath);
    if (!names) {
        std::fprintf(stderr, "SpriteAtlas: no folder %s\n", folderPath.c_str());
        return nullptr;
    }
    std::erase_if(*names, [](const std::string& name) { return !IsImageName(name); });
    return LoadFiles(folderPath, *names, ReadSettingsFile(folderPath), true);
}

// The name is tested before anything is read. An image that fails to load still yields an atlas,
// one with no sprites, so Get on it returns null.
std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFile(const std::string& folderPath,
                                                   const std::string& fileName) {
    if (!IsImageName(fileName)) return nullptr;
    return LoadFiles(folderPath, {fileName}, ReadSettingsFile(folderPath), false);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFiles(const std::string& folderPath,
                                                    const std::vector<std::string>& fileNames,
                                                    const nlohmann::json& settings, bool wholeFolder) {
    auto atlas = std::make_shared<SpriteAtlas>(Private(), folderPath);
    atlas->sprites_.reserve(fileNames.size());
    atlas->sources_->reserve(fileNames.size());
    for (const std::string& fileName : fileNames) {  // sorted: the same sprite wins a name clash everywhere
        const std::string file = folderPath + "/" + fileName;
        const std::string name = fs::path(fileName).stem().string();
        // "coin.png" and "coin.svg" share the stem "coin", and the first one loaded keeps it. A
        // file that failed to load has not taken the name, so the second then gets its turn.
        if (atlas->byName_.contains(name)) {
            std::fprintf(stderr, "SpriteAtlas: %s: a sprite named \"%s\" is already loaded\n", file.c_str(),
                         name.c_str());
            continue;
        }
        std::optional<ImageSource> source = ImageSource::Load(file);
        if (!source) {
            std::fprintf(stderr, "SpriteAtlas: can't load %s: %s\n", file.c_str(), SDL_GetError());
            continue;
        }
        const SpriteSettings s = SettingsFor(settings, name, folderPath);
        // The containers grow together, and only after the image has loaded, so that a skipped
        // file leaves no gap in the indices.
        const int index = static_cast<int>(atlas->sprites_.size());
        const Vector2 designSize{static_cast<float>(source->designWidth()),
                                 static_cast<float>(source->designHeight())};
        atlas->sprites_.emplace_back(*atlas, index, name, designSize, s.pivot, s.pixelsPerUnit);
        atlas->sources_->push_back(std::move(*source));
        atlas->byName_.emplace(name, index);
    }
    atlas->rasters_.resize(atlas->sprites_.size());
    // One file of a folder leaves the other files' settings unused, as it should.
    for (const auto& [name, value] : settings.items()) {
        if (wholeFolder && !atlas->byName_.contains(name)) {
            std::fprintf(stderr, "SpriteAtlas: %s/atlas.json names \"%s\", which has no image\n",
                         folderPath.c_str(), name.c_str());
        }
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromImage(std::string name, ImageSource source) {
    auto atlas = std::make_shared<SpriteAtlas>(Private(), std::string());
    const Vector2 designSize{static_cast<float>(source.designWidth()),
                             static_cast<float>(source.designHeight())};
    atlas->sprites_.emplace_back(*atlas, 0, name, designSize, Vector2{0.5f, 0.5f}, kDefaultPixelsPerUnit);
    atlas->sources_->push_back(std::move(source));
    atlas->byName_.emplace(std::move(name), 0);
    atlas->rasters_.resize(1);
    return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::Get(std::string_view name) const {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    // An aliasing pointer: it points at the sprite but shares ownership of the atlas. The atlas
    // must be held by a shared_ptr, and sprites_ must not grow once sprites are handed out.
    return std::shared_ptr<const Sprite>(shared_from_this(), &sprites_[it->second]);
}

SpriteAtlas::CachedRaster* SpriteAtlas::Find(SpriteRasters& r, PixelSize size) const {
    for (CachedRaster& c : r.rasters) {
        if (c.size.w == size.w && c.size.h == size.h) return &c;
    }
    return nullptr;
}

SpriteAtlas::CachedRaster* SpriteAtlas::Nearest(SpriteRasters& r, PixelSize size) const {
    // Shrinking keeps an image sharp; enlarging blurs it.
    CachedRaster* covering = nullptr;
    // For 100 × 100, out of rasters of 60, 120 and 200 a side, 120 is chosen; for 300 × 300 none
    // covers it and 200 is. Null when the sprite has no raster yet.
    CachedRaster* largest = nullptr;
    const auto area = [](const CachedRaster* c) { return int64_t{c->size.w} * c->size.h; };
    for (CachedRaster& c : r.rasters) {
        if (c.size.w == 0) continue;
        if (c.size.w >= size.w && c.size.h >= size.h && (!covering || area(&c) < area(covering)))
            covering = &c;
        if (!largest || area(&c) > area(largest)) largest = &c;
    }
    return covering ? covering : largest;
}

// A free slot first, else the least recently used of those not drawn from in this frame: a raster
// already handed out for this frame must keep its place.
SpriteAtlas::CachedRaster* SpriteAtlas::Slot(SpriteRasters& r, uint64_t frame) const {
    CachedRaster* slot = nullptr;
    for (CachedRaster& c : r.rasters) {
        if (c.size.w == 0) return &c;
        if (c.lastFrame != frame && (!slot || c.lastUse < slot->lastUse)) slot = &c;
    }
    return slot;
}

SpriteAtlas::CachedRaster* SpriteAtlas::Make(SpriteRasters& r, int index, PixelSize size,
                                             uint64_t frame) const {
    CachedRaster* slot = Slot(r, frame);
    if (!slot) return nullptr;
    slot->placed.Retire();
    slot->placed = packed_.Add(index, size.w, size.h);
    slot->size = size;
    // Never goes back to false: a raster that is replaced makes way for another at once.
    r.any = true;
    Use(*slot, frame);
    return slot;
}

SpriteAtlas::CachedRaster* SpriteAtlas::MakeOrQueue(SpriteRasters& r, int index, PixelSize size,
                                                    const RasterFrame& frame) const {
    // The limit is 65536 pixels: 400 × 200 (80000) is big, 300 × 200 (60000) is made here. The
    // product is widened so that long sides don't overflow an int.
    const bool big = static_cast<long long>(size.w) * size.h >= kBackgroundPixels;
    if (!frame.background || !big || !kBackgroundThreads) return Make(r, index, size, frame.number);
    // A job already running for another size is left to finish; this size gets its chance on a
    // later frame, if it is still asked for.
    if (!r.job) r.job = RasterWorkers::Start(packed_.sources(), index, size);
    if (r.any) return nullptr;
    // For 400 × 200 this is 100 × 50; the max keeps a very thin image at least one pixel wide.
    const PixelSize standIn{std::max(1, size.w / kStandInDivisor), std::max(1, size.h / kStandInDivisor)};
    return Make(r, index, standIn, frame.number);
}

SpriteAtlas::CachedRaster* SpriteAtlas::Collect(SpriteRasters& r, int index, const RasterFrame& frame) const {
    if (!r.job) return nullptr;
    // A frame without background work takes the job whether it is ready or not. When there is no
    // slot to put the raster in, the job stays and is collected on a later frame.
    if (frame.background && !r.job->ready()) return nullptr;
    CachedRaster* slot = Slot(r, frame.number);
    if (!slot) return nullptr;
    const PixelSize size = r.job->size();
    SurfacePtr pixels = r.job->Take();
    r.job.reset();
    slot->placed.Retire();
    slot->placed = packed_.AddPixels(index, std::move(pixels));
    slot->size = size;
    r.any = true;
    Use(*slot, frame.number);
    return slot;
}

void SpriteAtlas::Use(CachedRaster& c, uint64_t frame) const {
    // The counter orders uses within one frame, which the frame number can't.
    c.lastUse = ++useCounter_;
    c.lastFrame = frame;
}

// The history in seen has its newest frame in bit 0. Asked for on frames 10, 11 and 13, it goes 1,
// 11, 1101 in binary: three of the eight needed. A second request on the same frame shifts
// nothing, so it counts once.
bool SpriteAtlas::Lasts(SpriteRasters& r, PixelSize size, uint64_t frame) {
    WatchedSize* w = nullptr;
    for (WatchedSize& candidate : r.watched) {
        if (candidate.seen != 0 && candidate.size.w == size.w && candidate.size.h == size.h) {
            w = &candidate;
            break;
        }
    }
    if (!w) {
        w = &r.watched[0];
        for (WatchedSize& candidate : r.watched) {
            if (candidate.seen == 0 || candidate.lastFrame < w->lastFrame) w = &candidate;
            if (candidate.seen == 0) break;
        }
        *w = {size, frame, 0};
    }
    // Frames count up from wherever the drawing world's clock is; one that went back starts afresh.
    if (frame < w->lastFrame || frame - w->lastFrame >= 32) {
        // Such a gap would push out every bit anyway, and shifting a 32-bit value by 32 or more is
        // undefined.
        w->seen = 0;
    } else {
        w->seen <<= frame - w->lastFrame;
    }
    w->seen |= 1u;
    w->lastFrame = frame;
    return std::popcount(w->seen & 0xFFFFu) >= kStableFrames;
}

PackedSprite SpriteAtlas::Raster(const Sprite& sprite, PixelSize size, PixelSize natural,
                                 RasterFrame& frame) const {
    if (&sprite.atlas() != this) return {};
    SpriteRasters& r = rasters_[sprite.index()];
    // Done before the lookup, so that a raster finished in the background can be found as the
    // exact size in this same call.
    Collect(r, sprite.index(), frame);
    if (CachedRaster* exact = Find(r, size)) {
        Use(*exact, frame.number);
        ++frame.exact;
        return exact->placed.packed();
    }
    // Called on each miss, even where the answer goes unused, because the call itself records the
    // request.
    const bool lasts = Lasts(r, size, frame.number);
    const auto fits = [](PixelSize p) { return p.w <= kMaxRasterSide && p.h <= kMaxRasterSide; };
    // A first size near the natural one is most likely the size it keeps; one far off (a pop-in from
    // nothing) gets the natural size first, to be stretched until the animation settles.
    const auto near = [](int a, int b) { return 4 * a >= 3 * b && 2 * a <= 3 * b; };
    // With a natural side of 100, sides from 75 to 150 count as near.
    const bool firstFits = !r.any && near(size.w, natural.w) && near(size.h, natural.h);
    const bool cooled =
        frame.number < r.lastMadeFrame || frame.number >= r.lastMadeFrame + kRasterCooldownFrames;
    const bool settled = lasts && cooled && frame.budget > 0;
    if (fits(size) && (frame.oneOff || firstFits || settled)) {
        // Read before MakeOrQueue, which sets r.any: a sprite's first raster costs no budget and
        // starts no cooldown.
        const bool budgeted = r.any && !frame.oneOff;
        if (CachedRaster* made = MakeOrQueue(r, sprite.index(), size, frame)) {
            if (budgeted) {
                --frame.budget;
                r.lastMadeFrame = frame.number;
            }
            ++frame.rasterised;
            if (made->size.w == size.w && made->size.h == size.h) {
                ++frame.exact;
                return made->placed.packed();
            }
        }
    }
    CachedRaster* best = Nearest(r, size);
    const bool enlarges = !best || best->size.w < size.w || best->size.h < size.h;
    // The natural size is worth making when it is larger than the best raster on some side and is
    // not there already.
    const bool naturalHelps =
        !best || (!Find(r, natural) && (natural.w > best->size.w || natural.h > best->size.h));
    if (enlarges && naturalHelps && fits(natural) && (!r.any || frame.budget > 0)) {
        const bool budgeted = r.any;
        if (CachedRaster* made = MakeOrQueue(r, sprite.index(), natural, frame)) {
            if (budgeted) --frame.budget;
            ++frame.rasterised;
            best = made;
        }
    }
    if (!best) {
        // Even the natural size is too large to rasterise.
        if (!fits(size)) return {};
        best = MakeOrQueue(r, sprite.index(), size, frame);
        if (!best) return {};
        ++frame.rasterised;
    }
    Use(*best, frame.number);
    // The best raster can still be an exact fit here, when it was made just above.
    ++(best->size.w == size.w && best->size.h == size.h ? frame.exact : frame.stretched);
    return best->placed.packed();
}

// Wanted and natural size are the same, so a sprite with nothing cached takes the first-raster
// path. The frame is a local one: no window's budget is spent, and its counters are dropped.
PackedSprite SpriteAtlas::Packed(const Sprite& sprite, float scale) const {
    const PixelSize size{PackedAtlas::PixelSize(static_cast<int>(sprite.designSize().x), scale),
                         PackedAtlas::PixelSize(static_cast<int>(sprite.designSize().y), scale)};
    RasterFrame now;
    return Raster(sprite, size, size, now);
}

}  // namespace engine
