#pragma once

// The engine's .cpp files only: SDL itself, and the engine's pixel types turned into SDL's. A header the
// game includes names SDL's types through SdlHandles.h and never includes this one.

#include <SDL.h>

#include <cstddef>

#include "platform/render/PixelTypes.h"
#include "platform/render/SdlHandles.h"

namespace engine {

static_assert(sizeof(PixelSize) == sizeof(SDL_Point) && offsetof(PixelSize, w) == offsetof(SDL_Point, x) &&
              offsetof(PixelSize, h) == offsetof(SDL_Point, y));
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect) && offsetof(PixelRect, x) == offsetof(SDL_Rect, x) &&
              offsetof(PixelRect, y) == offsetof(SDL_Rect, y) &&
              offsetof(PixelRect, w) == offsetof(SDL_Rect, w) &&
              offsetof(PixelRect, h) == offsetof(SDL_Rect, h));
static_assert(sizeof(OutputRect) == sizeof(SDL_FRect) && offsetof(OutputRect, x) == offsetof(SDL_FRect, x) &&
              offsetof(OutputRect, y) == offsetof(SDL_FRect, y) &&
              offsetof(OutputRect, w) == offsetof(SDL_FRect, w) &&
              offsetof(OutputRect, h) == offsetof(SDL_FRect, h));
static_assert(static_cast<int>(Flip::kHorizontal) == SDL_FLIP_HORIZONTAL &&
              static_cast<int>(Flip::kVertical) == SDL_FLIP_VERTICAL &&
              static_cast<int>(Flip::kNone) == SDL_FLIP_NONE);

inline SDL_Rect ToSdl(const PixelRect& r) {
    return {r.x, r.y, r.w, r.h};
}
inline SDL_FRect ToSdl(const OutputRect& r) {
    return {r.x, r.y, r.w, r.h};
}
inline SDL_RendererFlip ToSdl(Flip flip) {
    return static_cast<SDL_RendererFlip>(flip);
}
inline PixelRect FromSdl(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}
inline PixelSize SizeOf(const SDL_Surface& s) {
    return {s.w, s.h};
}

}  // namespace engine
