#pragma once

#include <SDL.h>

#include <cstring>

namespace testsupport {

// One pixel of a 32-bit surface (a screenshot read back).
inline SDL_Color PixelAt(const SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const Uint8*>(surface.pixels) + y * surface.pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * 4, sizeof value);
    SDL_Color c{};
    SDL_GetRGBA(value, surface.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

inline bool IsRed(SDL_Color c) {
    return c.r > 200 && c.g < 40 && c.b < 40;
}

inline bool IsBlue(SDL_Color c) {
    return c.r < 40 && c.g < 40 && c.b > 200;
}

}  // namespace testsupport
