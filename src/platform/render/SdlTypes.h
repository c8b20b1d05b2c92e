#pragma once

// The engine's .cpp files only: SDL itself, and the engine's pixel types turned into SDL's. A header the
// game includes names SDL's types through SdlHandles.h and never includes this one.

#include <SDL.h>

#include "platform/render/PixelTypes.h"
#include "platform/render/SdlHandles.h"

namespace engine {

// A flip goes to SDL as it is.
static_assert(static_cast<int>(Flip::kHorizontal) == SDL_FLIP_HORIZONTAL &&
              static_cast<int>(Flip::kVertical) == SDL_FLIP_VERTICAL &&
              static_cast<int>(Flip::kNone) == SDL_FLIP_NONE);

inline SDL_Rect ToSdl(const PixelRect& r) {
    return {r.x, r.y, r.w, r.h};
}
inline SDL_RendererFlip ToSdl(Flip flip) {
    return static_cast<SDL_RendererFlip>(flip);
}
inline PixelRect FromSdl(const SDL_Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

}  // namespace engine
