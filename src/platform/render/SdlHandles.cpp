/*
 * Hands each SDL handle to its matching SDL free function when its unique_ptr lets go; null
 * pointers never get here.
 */
#include "platform/render/SdlHandles.h"

#include "platform/render/SdlTypes.h"

namespace engine {

void SdlDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}
void SdlDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}
void SdlDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}

}  // namespace engine
