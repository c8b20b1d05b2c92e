#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/SdlHandles.h"

namespace engine {

// Writes RGBA pictures as PNG files, fast: rows unfiltered, zlib at its fastest level, and the rows cut
// into bands that are compressed side by side and joined into one stream (a single thread takes about
// four times as long). The cut depends on the height alone, so a picture always gives the same bytes. The
// compressors and buffers are kept for the next picture.
class PngWriter {
  public:
    PngWriter();
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // The PNG file of the surface (8-bit RGBA; another pixel format is converted first). False with the
    // reason when it can't be made.
    bool Encode(const SDL_Surface& surface, std::vector<uint8_t>& png, std::string* error);
    // Encodes and writes the file beside the path, then renames it over the path: a failed write (every
    // write and the close are checked) leaves the old file (or none) and no partial one. A path that is
    // there but no regular file (a device, a folder) is refused before anything is written.
    bool Write(const SDL_Surface& surface, const std::string& path, std::string* error);

  private:
    struct Band;

    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<uint8_t> png_;
};

}  // namespace engine
