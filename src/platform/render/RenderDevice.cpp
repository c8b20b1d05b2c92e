/*
 * Pairs an SDL renderer with the textures cached for it, and sets up the same pairing over an
 * image in memory for drawing without a window. Text goes from the font cache to the text cache,
 * with a callback that looks for a covering font when the path has a fallback. SDL queues draw
 * commands, so the queue is flushed before the image is read or saved.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <cstdio>

#include "platform/render/SdlTypes.h"

namespace engine {

RenderDevice::RenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), pages_(renderer), texts_(renderer) {}

PixelSize RenderDevice::outputSize() const {
    PixelSize size;
    SDL_GetRendererOutputSize(renderer_, &size.w, &size.h);
    return size;
}

TextTexture RenderDevice::Text(std::string_view fontPath, int pixelSize, std::string_view text, int outline) {
    if (text.empty()) return {};
    TTF_Font* font = fonts_.Get(fontPath, pixelSize, outline);
    if (!FallbackFontPath(fontPath)) return texts_.Get(font, text);
    struct Request {
        FontCache* fonts;
        std::string_view path;
        int pixelSize;
        int outline;
    } request{&fonts_, fontPath, pixelSize, outline};
    // The callback captures nothing and gets its arguments through request, which lives on this
    // stack frame, so the pointer holds only until Get returns.
    return texts_.Get(
        font, text,
        [](void* context, std::string_view s) {
            auto* r = static_cast<Request*>(context);
            return r->fonts->Covering(r->path, r->pixelSize, r->outline, s);
        },
        &request);
}

void RenderDevice::BeginFrame() {
    pages_.BeginFrame();
    texts_.BeginFrame();
}

void RenderDevice::Flush() {
    SDL_RenderFlush(renderer_);
}

// Each step runs only if the one before it worked, so a filled device_ means the image and its
// renderer exist. Sides below 1 become 1.
OffscreenTarget::OffscreenTarget(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                              SDL_PIXELFORMAT_RGBA32)) {
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (renderer_) device_.emplace(renderer_.get());
}

const SDL_Surface& OffscreenTarget::Pixels() {
    device_->Flush();
    return *surface_;
}

bool OffscreenTarget::SavePng(const std::string& path, std::string* error) {
    device_->Flush();
    std::string reason;
    if (!png_.Write(*surface_, path, &reason)) {
        if (error) {
            *error = reason;
        } else {
            std::fprintf(stderr, "OffscreenTarget: can't save %s: %s\n", path.c_str(), reason.c_str());
        }
        return false;
    }
    return true;
}

}  // namespace engine
