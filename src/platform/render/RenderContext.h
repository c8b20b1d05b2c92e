#pragma once

#include <string_view>

#include "platform/Math.h"
#include "platform/render/CameraView.h"
#include "platform/render/PixelTypes.h"
#include "platform/render/RasterFrame.h"
#include "platform/render/SdlHandles.h"

namespace engine {

class Sprite;
class RenderDevice;

enum class TextAlign { kLeft, kCenter, kRight };

// What is drawn under a text so that it reads on any background: an outline and a drop shadow, in output
// pixels before the text's stretch. Their colours fade with the text's.
struct TextEffects {
    int outline = 0;
    Color outlineColor = Color::Black();
    Vector2 shadow{};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
};

// Drawing on one device for one frame. The logical screen is 640 px high and as wide as the output's
// aspect ratio, origin top left, y down; scale() turns logical pixels into output pixels. The helpers in
// logical pixels serve overlays; world drawables map through a CameraView to output pixels.
class RenderContext {
  public:
    // frame: which frame this is, for the sprite rasters; by default a one-off drawing.
    explicit RenderContext(RenderDevice& device, RasterFrame frame = {});

    RenderDevice& device() const { return device_; }
    // Output pixels per logical pixel.
    float scale() const { return scale_; }
    Vector2 logicalSize() const { return logicalSize_; }
    // The frame's sprite rasters so far.
    const RasterFrame& rasterFrame() const { return frame_; }
    float aspect() const { return aspect_; }
    // The logical screen's aspect on an output of this many pixels (each side at least one).
    static float AspectOf(PixelSize outputSize);

    // Screen space, logical pixels.
    void FillRect(const Rect& rect, Color color);
    // Draws the sprite over rect (as DrawSpriteOutput does); a null sprite draws the missing-sprite
    // placeholder instead.
    void DrawSprite(const Sprite* sprite, const Rect& rect, Color tint = Color::White(), bool flipX = false,
                    bool flipY = false);
    void DrawPlaceholder(const Rect& rect);
    // Text anchored at a point: horizontally by align, vertically at the middle of the line. Returns the
    // size drawn; nothing is drawn (and the size is zero) when the font can't be opened.
    Vector2 DrawText(std::string_view text, std::string_view fontPath, float fontSize, Vector2 anchor,
                     Color color, TextAlign align = TextAlign::kLeft);
    Vector2 MeasureText(std::string_view text, std::string_view fontPath, float fontSize);

    // World to output pixels.
    Vector2 WorldPointToOutput(const CameraView& view, Vector2 world) const;
    OutputRect WorldRectToOutput(const CameraView& view, const Rect& world) const;
    float OutputPixelsPerWorldUnit(const CameraView& view) const {
        return outputSize_.y / (2.0f * view.halfHeight);
    }

    // Output pixels.
    void Clear(Color color);
    void FillOutputRect(const OutputRect& rect, Color color);
    // Drawn 1:1 from a raster of dst's size in whole pixels at a whole-pixel position once that size lasts;
    // until then stretched from the nearest raster. rasterScale: output pixels per design pixel at the
    // screen's density, the size rasterised first when nothing the sprite has comes close.
    void DrawSpriteOutput(const Sprite& sprite, float rasterScale, const OutputRect& dst, Color tint,
                          Flip flip);
    void DrawPlaceholderOutput(const OutputRect& dst);
    // Text made at pixelSize and stretched by `stretch`; anchored as DrawText. Returns the output size
    // of the letters (the outline and the shadow stand out of it).
    Vector2 DrawTextOutput(std::string_view text, std::string_view fontPath, int pixelSize, Vector2 anchor,
                           Vector2 stretch, Color color, TextAlign align, const TextEffects& effects = {});

  private:
    OutputRect ToOutput(const Rect& logical) const;

    RenderDevice& device_;
    float aspect_ = 1.0f;
    Vector2 outputSize_;
    Vector2 logicalSize_;
    float scale_;
    RasterFrame frame_;
};

// Limits drawing to a logical rect, inside whatever clip is already set, for its lifetime; the clip that
// was there before comes back afterwards. Nested clips only ever shrink.
class ClipScope {
  public:
    ClipScope(RenderContext& context, const Rect& logical);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    // Nothing drawn inside would show.
    bool empty() const { return empty_; }

  private:
    SDL_Renderer* renderer_;
    PixelRect previous_{};
    bool hadClip_ = false;
    bool empty_ = false;
};

}  // namespace engine
