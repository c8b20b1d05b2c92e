#pragma once

#include <cstdint>
#include <memory>

#include "platform/Math.h"
#include "platform/render/PixelTypes.h"

// SDL's types as the engine's headers name them: declared, never defined here, so that a header the game
// includes does not bring in SDL. Only the engine's .cpp files include SDL's headers.
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Defined where SDL is included, so that a handle can be held and moved without SDL's headers.
struct SdlDeleter {
    void operator()(SDL_Surface* surface) const;
    void operator()(SDL_Texture* texture) const;
    void operator()(SDL_Renderer* renderer) const;
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;

// A 0..1 channel as a byte.
inline uint8_t ChannelByte(float value) {
    return static_cast<uint8_t>(mathf::Clamp01(value) * 255.0f + 0.5f);
}

}  // namespace engine
