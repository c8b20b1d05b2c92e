#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/FontCache.h"
#include "platform/render/PageTextureCache.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SdlHandles.h"
#include "platform/render/TextCache.h"

namespace engine {

// One SDL renderer (a window's or an offscreen image's) and the textures made for it. Textures belong to
// a renderer, so every device keeps its own: atlas pages and rendered text become textures on first use.
// The renderer is not owned; it must outlive the device.
class RenderDevice {
  public:
    explicit RenderDevice(SDL_Renderer* renderer);
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    // The output size in pixels.
    PixelSize outputSize() const;

    SDL_Texture* PageTexture(const std::shared_ptr<const AtlasPage>& page) { return pages_.Get(page); }
    // White text, to be tinted when drawn; empty when the font can't be opened. With an outline, the
    // text's outline that many pixels wide (its image is 2 × outline larger each way). Characters the
    // font lacks take the next font of its chain for the whole string.
    TextTexture Text(std::string_view fontPath, int pixelSize, std::string_view text, int outline = 0);

    const PageTextureCache& pageTextures() const { return pages_; }
    PageTextureCache& pageTextures() { return pages_; }
    const TextCache& texts() const { return texts_; }

    // Once a frame, before drawing it: lets go of the textures the last frames did not draw from.
    void BeginFrame();
    // Runs the queued drawing, so that the output holds every pixel drawn so far.
    void Flush();

  private:
    SDL_Renderer* renderer_;
    PageTextureCache pages_;
    FontCache fonts_;
    TextCache texts_;
};

// An RGBA image with a software renderer drawing into it: the same drawing as the window, without a
// window or a video driver (screenshots, tests, headless runs).
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height);
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False if the image or its renderer could not be made; then nothing else may be used.
    bool valid() const { return device_.has_value(); }
    RenderDevice& device() { return *device_; }
    // The pixels drawn so far.
    const SDL_Surface& Pixels();
    // Writes the image as a PNG file (see PngWriter); false on failure, with the reason in `error`, or
    // on standard error when there is none.
    bool SavePng(const std::string& path, std::string* error = nullptr);

  private:
    // Declared in the order they are needed; destroyed the other way round.
    SurfacePtr surface_;
    RendererPtr renderer_;
    std::optional<RenderDevice> device_;
    PngWriter png_;
};

}  // namespace engine
