/*
 * Draws rects, sprites and text on a device's renderer, in logical screen units or output pixels.
 * The logical calls multiply by one scale, taken from the output height, and pass the result to
 * the output-pixel calls, which do the drawing. World coordinates go through a camera view to the
 * logical screen and then through the same scale. Blend mode, draw colour and texture tints are
 * state left on SDL objects, so each draw sets what it needs first.
 */
#include "platform/render/RenderContext.h"

#include <algorithm>
#include <cmath>

#include "platform/Screen.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SdlTypes.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {

namespace {

constexpr Color kPlaceholderInk = Color::FromRgba8(255, 0, 255);
constexpr Color kPlaceholderDark = Color::Black();
constexpr Color kPlaceholderBorder = Color::White();
constexpr int kPlaceholderCells = 4;

// At least 1, so tiny text still asks for a real font size: 12.5 becomes 13, 0.3 becomes 1.
int FontPixels(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// Edges rounded on their own, so images that touch in the world share an edge on screen: rounding
// position and size instead leaves one-pixel seams between scrolling tiles.
SDL_FRect SnapEdges(const OutputRect& r) {
    // A tile at x 10.4, 10.2 wide, runs from 10 to round(20.6) = 21, so it is 11 wide; its
    // neighbour at 20.6 starts at 21. Rounding the width to 10 would leave column 20 bare.
    const float left = std::round(r.x);
    const float top = std::round(r.y);
    return {left, top, std::round(r.x + r.w) - left, std::round(r.y + r.h) - top};
}

}  // namespace

// Narrows the renderer's clip for the life of the object. The old clip is read before the new one
// is set, as the destructor needs it, and nested scopes can shrink the visible area but not widen
// it.
ClipScope::ClipScope(RenderContext& context, const Rect& logical) : renderer_(context.device().renderer()) {
    hadClip_ = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_Rect previous{};
    SDL_RenderGetClipRect(renderer_, &previous);
    previous_ = FromSdl(previous);
    const float s = context.scale();
    // Edges rounded as the sprite's own edges are, so a full fill and no clip draw the same pixels.
    const int left = static_cast<int>(std::lround(logical.x * s));
    const int top = static_cast<int>(std::lround(logical.y * s));
    const int right = static_cast<int>(std::lround((logical.x + logical.width) * s));
    const int bottom = static_cast<int>(std::lround((logical.y + logical.height) * s));
    SDL_Rect clip{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    // Without this, an inner scope would show pixels that the outer one hides.
    if (hadClip_) {
        SDL_Rect inside{};
        if (SDL_IntersectRect(&clip, &previous, &inside) == SDL_TRUE) {
            clip = inside;
        } else {
            clip.w = 0;
            clip.h = 0;
        }
    }
    empty_ = clip.w <= 0 || clip.h <= 0;
    // SDL reads an empty rect as no clip at all; one pixel off screen shows nothing instead.
    if (empty_) clip = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &clip);
}

// A null rect turns clipping off, which differs from restoring an empty one, hence the separate
// hadClip_.
ClipScope::~ClipScope() {
    const SDL_Rect previous = ToSdl(previous_);
    SDL_RenderSetClipRect(renderer_, hadClip_ ? &previous : nullptr);
}

// The logical height cancels out, leaving width / height: 1920x1080 gives about 1.78. Sizes below
// 1 count as 1, so a zero-height output doesn't divide by zero.
float RenderContext::AspectOf(PixelSize outputSize) {
    const float width = static_cast<float>(std::max(outputSize.w, 1));
    const float height = static_cast<float>(std::max(outputSize.h, 1));
    return width / (height / Screen::kLogicalHeight) / Screen::kLogicalHeight;
}

RenderContext::RenderContext(RenderDevice& device, RasterFrame frame) : device_(device), frame_(frame) {
    const PixelSize size = device.outputSize();
    outputSize_ = {static_cast<float>(std::max(size.w, 1)), static_cast<float>(std::max(size.h, 1))};
    // Height alone sets the scale: the logical height is fixed and a wider output shows more
    // logical width. With a logical height of 1080, a 2560x1440 output would get scale 1.333 and
    // logical width 1920.
    scale_ = outputSize_.y / Screen::kLogicalHeight;
    logicalSize_ = {outputSize_.x / scale_, Screen::kLogicalHeight};
    aspect_ = AspectOf(size);
}

OutputRect RenderContext::ToOutput(const Rect& logical) const {
    return {logical.x * scale_, logical.y * scale_, logical.width * scale_, logical.height * scale_};
}

void RenderContext::FillRect(const Rect& rect, Color color) {
    FillOutputRect(ToOutput(rect), color);
}

void RenderContext::DrawSprite(const Sprite* sprite, const Rect& rect, Color tint, bool flipX, bool flipY) {
    if (!sprite) {
        DrawPlaceholder(rect);
        return;
    }
    // Screen-space art is designed in logical pixels.
    DrawSpriteOutput(*sprite, scale_, ToOutput(rect), tint, FlipOf(flipX, flipY));
}

void RenderContext::DrawPlaceholder(const Rect& rect) {
    DrawPlaceholderOutput(ToOutput(rect));
}

// Returns the size in logical units, measured from the text as drawn. Since the font size is
// rounded to whole pixels, it isn't exactly proportional to fontSize: 10 at scale 1.25 is 12.5,
// drawn at 13, as if 10.4 had been asked for.
Vector2 RenderContext::DrawText(std::string_view text, std::string_view fontPath, float fontSize,
                                Vector2 anchor, Color color, TextAlign align) {
    const Vector2 size = DrawTextOutput(text, fontPath, FontPixels(fontSize * scale_), anchor * scale_,
                                        {1.0f, 1.0f}, color, align);
    return size * (1.0f / scale_);
}

// Rounds the font size just as DrawText does, so both give the same size for text that has a
// texture.
Vector2 RenderContext::MeasureText(std::string_view text, std::string_view fontPath, float fontSize) {
    const TextTexture t = device_.Text(fontPath, FontPixels(fontSize * scale_), text);
    return Vector2{static_cast<float>(t.width), static_cast<float>(t.height)} * (1.0f / scale_);
}

Vector2 RenderContext::WorldPointToOutput(const CameraView& view, Vector2 world) const {
    const Vector2 screen = CameraView::ViewportToScreen(view.WorldToViewport(world), logicalSize_);
    return screen * scale_;
}

OutputRect RenderContext::WorldRectToOutput(const CameraView& view, const Rect& world) const {
    // The world rect's top left corner is its minimum x and maximum y.
    const Vector2 topLeft = WorldPointToOutput(view, {world.x, world.y + world.height});
    // One factor serves both axes, so world shapes keep their proportions.
    const float perUnit = OutputPixelsPerWorldUnit(view);
    return {topLeft.x, topLeft.y, world.width * perUnit, world.height * perUnit};
}

void RenderContext::Clear(Color color) {
    SDL_Renderer* r = device_.renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
                           ChannelByte(color.a));
    // SDL clears the whole target whatever the clip rect, so an active ClipScope doesn't limit
    // this.
    SDL_RenderClear(r);
}

void RenderContext::FillOutputRect(const OutputRect& rect, Color color) {
    if (color.a <= 0.0f || rect.w <= 0.0f || rect.h <= 0.0f) return;
    SDL_Renderer* r = device_.renderer();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
                           ChannelByte(color.a));
    const SDL_FRect snapped = SnapEdges(rect);
    SDL_RenderFillRectF(r, &snapped);
}

// Snaps the target to whole pixels first, then asks the sprite's atlas for a raster of that exact
// size. The atlas may answer with a raster of another size, which the copy stretches over the
// target.
void RenderContext::DrawSpriteOutput(const Sprite& sprite, float rasterScale, const OutputRect& dst,
                                     Color tint, Flip flip) {
    if (dst.w <= 0.0f || dst.h <= 0.0f || tint.a <= 0.0f) return;
    const SDL_FRect snapped = SnapEdges(dst);
    // Edges that round together cover no pixel.
    if (snapped.w < 1.0f || snapped.h < 1.0f) return;
    // The casts lose nothing, since snapped edges are already whole numbers.
    const PixelSize size{static_cast<int>(snapped.w), static_cast<int>(snapped.h)};
    const Vector2 design = sprite.designSize();
    // The sprite's design size at rasterScale, which can differ from the size drawn when the
    // caller's rect stretches the picture.
    const PixelSize natural{PackedAtlas::PixelSize(static_cast<int>(design.x), rasterScale),
                            PackedAtlas::PixelSize(static_cast<int>(design.y), rasterScale)};
    const PackedSprite packed = sprite.atlas().Raster(sprite, size, natural, frame_);
    SDL_Texture* texture = device_.PageTexture(packed.page);
    if (!texture) {
        DrawPlaceholderOutput(dst);
        return;
    }
    // The tint belongs to the texture, which the sprites of a page share, so it is set even for
    // plain white; otherwise the last sprite's tint would carry over.
    SDL_SetTextureColorMod(texture, ChannelByte(tint.r), ChannelByte(tint.g), ChannelByte(tint.b));
    SDL_SetTextureAlphaMod(texture, ChannelByte(tint.a));
    const SDL_Rect source = ToSdl(packed.rect);
    // The flip mirrors the picture within the target rect, which itself stays put.
    SDL_RenderCopyExF(device_.renderer(), texture, &source, &snapped, 0.0, nullptr, ToSdl(flip));
}

void RenderContext::DrawPlaceholderOutput(const OutputRect& dst) {
    if (dst.w <= 0.0f || dst.h <= 0.0f) return;
    // Loud on purpose: a checker nobody would ship, so a missing image is noticed at once.
    const float cellW = dst.w / kPlaceholderCells;
    // Cells may have fractional sizes: 10 pixels from 0 give edges at 0, 2.5, 5, 7.5 and 10, which
    // FillOutputRect snaps to 0, 3, 5, 8 and 10 without gaps.
    const float cellH = dst.h / kPlaceholderCells;
    for (int row = 0; row < kPlaceholderCells; ++row) {
        for (int col = 0; col < kPlaceholderCells; ++col) {
            const OutputRect cell{dst.x + col * cellW, dst.y + row * cellH, cellW, cellH};
            FillOutputRect(cell, (row + col) % 2 == 0 ? kPlaceholderInk : kPlaceholderDark);
        }
    }
    // At least one pixel on small outputs: scale 1.5 gives 3, scale 0.2 gives 1. Drawn after the
    // cells, or they would cover it.
    const float border = std::max(1.0f, std::round(2.0f * scale_));
    FillOutputRect({dst.x, dst.y, dst.w, border}, kPlaceholderBorder);
    FillOutputRect({dst.x, dst.y + dst.h - border, dst.w, border}, kPlaceholderBorder);
    FillOutputRect({dst.x, dst.y, border, dst.h}, kPlaceholderBorder);
    FillOutputRect({dst.x + dst.w - border, dst.y, border, dst.h}, kPlaceholderBorder);
}

// The anchor is the text's left, centre or right by align, and its vertical middle. Returns the
// stretched size of the letters without outline or shadow, or zero when there is no texture.
Vector2 RenderContext::DrawTextOutput(std::string_view text, std::string_view fontPath, int pixelSize,
                                      Vector2 anchor, Vector2 stretch, Color color, TextAlign align,
                                      const TextEffects& effects) {
    const TextTexture t = device_.Text(fontPath, pixelSize, text);
    if (!t.texture) return {};
    const float w = static_cast<float>(t.width) * stretch.x;
    const float h = static_cast<float>(t.height) * stretch.y;
    float x = anchor.x;
    // For text 100 wide anchored at 300, centred starts at 250 and right-aligned at 200.
    if (align == TextAlign::kCenter) x -= w * 0.5f;
    if (align == TextAlign::kRight) x -= w;
    // Whole-pixel origin: text drawn 1:1 stays sharp.
    const SDL_FRect dst{std::round(x), std::round(anchor.y - h * 0.5f), w, h};
    // Invisible text still reports its size, so a caller's layout doesn't jump while text fades.
    if (color.a <= 0.0f || w <= 0.0f || h <= 0.0f) return {w, h};
    const auto draw = [this](const TextTexture& texture, const SDL_FRect& at, Color tint) {
        if (!texture.texture || tint.a <= 0.0f) return;
        // Set on each draw, because the shadow can use the same texture as the letters in another
        // colour.
        SDL_SetTextureColorMod(texture.texture, ChannelByte(tint.r), ChannelByte(tint.g),
                               ChannelByte(tint.b));
        SDL_SetTextureAlphaMod(texture.texture, ChannelByte(tint.a));
        SDL_RenderCopyF(device_.renderer(), texture.texture, nullptr, &at);
    };
    // Effects fade with the text: a shadow of alpha 0.5 under text of alpha 0.5 is drawn at 0.25.
    const auto faded = [&](Color c) { return Color{c.r, c.g, c.b, c.a * color.a}; };
    // The outline's image is larger by its width on every side; it is laid around the letters.
    TextTexture ring;
    SDL_FRect ringAt = dst;
    if (effects.outline > 0) {
        ring = device_.Text(fontPath, pixelSize, text, effects.outline);
        const float o = static_cast<float>(effects.outline);
        // The outline is in unstretched font pixels: 2 at a stretch of 1.5 moves the ring 3 output
        // pixels left and up.
        ringAt = {dst.x - o * stretch.x, dst.y - o * stretch.y, static_cast<float>(ring.width) * stretch.x,
                  static_cast<float>(ring.height) * stretch.y};
    }
    if (effects.shadowColor.a > 0.0f && (effects.shadow.x != 0.0f || effects.shadow.y != 0.0f)) {
        const bool ringed = ring.texture != nullptr;
        // Outlined text casts the shadow of its ring, so the shadow matches the wider shape.
        SDL_FRect at = ringed ? ringAt : dst;
        at.x += std::round(effects.shadow.x * stretch.x);
        at.y += std::round(effects.shadow.y * stretch.y);
        draw(ringed ? ring : t, at, faded(effects.shadowColor));
    }
    // Back to front: shadow, ring, letters. Without an outline the ring has no texture and draw
    // skips it.
    draw(ring, ringAt, faded(effects.outlineColor));
    draw(t, dst, color);
    return {w, h};
}

}  // namespace engine
