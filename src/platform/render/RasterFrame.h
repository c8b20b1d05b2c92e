#pragma once

#include <cstdint>

namespace engine {

// One drawn frame as the sprite rasters see it: which frame it is, what it may still rasterise, and what
// its sprite draws took.
struct RasterFrame {
    // New sizes of sprites that already have pixels, rasterised in one frame at most: a screen whose
    // sprites all change size at once settles over a few frames instead of stalling one.
    static constexpr int kBudget = 4;

    // Increases by one per frame drawn in a row; the same frame may be drawn more than once.
    uint64_t number = 0;
    // Nothing was drawn the frame before (the first frame, a screenshot): no size is known to animate, so
    // every size asked for is rasterised at once.
    bool oneOff = true;
    int budget = kBudget;
    // Big rasters may be made by the background workers while a stand-in is drawn (a window's frames;
    // never a one-off, which must show every picture whole).
    bool background = false;

    // Sprite draws from a raster of exactly the drawn size, draws stretched from another, and rasters made.
    int exact = 0;
    int stretched = 0;
    int rasterised = 0;
};

}  // namespace engine
