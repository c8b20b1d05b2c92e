#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/render/SdlHandles.h"

namespace engine {

// The file bytes of one sprite image and its design size; rasterised on demand at any pixel size, so a
// new screen size re-renders vector art sharply instead of stretching a bitmap.
class ImageSource {
  public:
    enum class Format { kSvg, kPng, kJpeg };

    // Null when the file can't be read or decoded, or is neither SVG nor PNG.
    static std::optional<ImageSource> Load(const std::filesystem::path& file);
    // A PNG or JPEG picture told apart by its signature, never by a name: bytes from elsewhere (a
    // download) are never read as SVG. Null for anything else, for what does not decode, and for a
    // picture whose header claims a side longer than maxSide (which would take that much memory to decode).
    static std::optional<ImageSource> FromBitmapBytes(std::vector<unsigned char> bytes, int maxSide);

    Format format() const { return format_; }
    // Design pixels: an SVG's width/height attributes, a PNG's pixel size.
    int designWidth() const { return width_; }
    int designHeight() const { return height_; }

    // An RGBA32 image of exactly width × height pixels; null if decoding fails.
    SurfacePtr Rasterise(int width, int height) const;

  private:
    ImageSource(Format format, std::vector<unsigned char> bytes)
        : format_(format), bytes_(std::move(bytes)) {}
    SurfacePtr Decode(int width, int height) const;
    // Fills in the design size: the SVG's own, or the decoded size (which proves the bytes decode).
    bool Measure();

    Format format_;
    std::vector<unsigned char> bytes_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
