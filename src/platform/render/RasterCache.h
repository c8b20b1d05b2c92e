#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/render/SdlHandles.h"

namespace engine {

// Rasterised vector art kept on disk by content, so that a second start draws its pictures without
// running the SVG rasteriser again. One file per picture and pixel size, named by a hash of the picture's
// bytes and the size; the file repeats the size and the byte count, so a stale or damaged file is only a
// miss. Off until a folder is set (from the main thread, before any picture is rasterised); loads and
// stores may come from any thread.
class RasterCache {
  public:
    // The folder is made on the first store; an empty folder turns the cache off. A folder grown past
    // kMaxBytes (pictures of old builds pile up) is emptied here.
    static void SetFolder(std::string folder);
    static const std::string& folder();
    static constexpr uintmax_t kMaxBytes = 96u << 20;

    // Null on a miss.
    static SurfacePtr Load(std::span<const unsigned char> picture, int width, int height);
    // Written under a temporary name and renamed, so a reader never sees half a file.
    static void Store(std::span<const unsigned char> picture, const SDL_Surface& rgba);

    static uint64_t Hash(std::span<const unsigned char> picture, int width, int height);
};

}  // namespace engine
