#pragma once

namespace engine {

// Sizes and rects in whole output pixels: what SDL_Point and SDL_Rect hold, named without SDL so that
// the drawing code's headers need none of it (SdlTypes.h converts).
struct PixelSize {
    int w = 0;
    int h = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// A rect in output pixels with fractions, as SDL_FRect.
struct OutputRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Mirroring of a drawn picture, as bits; the values are SDL_RendererFlip's.
enum class Flip : int { kNone = 0, kHorizontal = 1, kVertical = 2, kBoth = 3 };

constexpr Flip FlipOf(bool horizontal, bool vertical) {
    return static_cast<Flip>((horizontal ? 1 : 0) | (vertical ? 2 : 0));
}

}  // namespace engine
