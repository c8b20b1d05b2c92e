#pragma once

#include <SDL.h>

#include <memory>

#include "platform/Math.h"

namespace engine {

struct SdlDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;

// A 0..1 channel as a byte.
inline Uint8 ChannelByte(float value) {
    return static_cast<Uint8>(mathf::Clamp01(value) * 255.0f + 0.5f);
}

}  // namespace engine
