#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/Font.h"
#include "platform/render/RenderContext.h"

namespace engine {

class Sprite;

// Something a Canvas draws over its element's rect. The owning control (a Button's pressed look) may
// multiply the colour by a state tint.
class Graphic : public Component {
  public:
    Color color = Color::White();
    // Whether the pointer ray cast sees it.
    bool raycastTarget = true;

    // rect: the element in logical pixels; scale: logical pixels per canvas unit of the element's space,
    // its scales included; canvasScale: the same for the canvas alone.
    virtual void DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale, float canvasScale) = 0;

    // The colour drawn: the colour times the state tint.
    Color drawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }
    void SetStateTint(Color tint) { tint_ = tint; }
    Color stateTint() const { return tint_; }

  private:
    Color tint_ = Color::White();
};

// A sprite stretched over the rect (a plain colour panel without a sprite), optionally cut by a fill.
class Image : public Graphic {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // 0: the fill grows from the left (horizontal) or the bottom (vertical); 1: from the other side.
    int fillOrigin = 0;
    // Only for Filled: how much of the image shows, 0..1.
    float fillAmount = 1.0f;
    // Keeps the sprite's proportions, centred inside the rect.
    bool preserveAspect = false;

    void DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale, float canvasScale) override;
    // The part of rect drawn, after the aspect fit and the fill (logical pixels).
    Rect DrawnRect(const Rect& rect) const;
};

// Clips the drawing of its children to its own rect, and keeps the pointer from reaching them outside it:
// a scrolled list shows, and takes touches on, only the rows inside its view.
class RectMask2D : public Component {};

enum class TextVerticalAlign { kTop, kMiddle, kBottom };

// A one-line UTF-8 label inside the rect. fontSize is in canvas units. A TrueType font is drawn by path;
// a bitmap font (SetFont with one) draws its glyph sprites, scaled so that its line height is fontSize.
class Text : public Graphic {
  public:
    Text();

    void SetText(std::string text);
    const std::string& text() const { return text_; }
    // A TrueType font sets fontPath; a bitmap font replaces it until another font is set.
    void SetFont(std::shared_ptr<const Font> font);
    const std::shared_ptr<const Font>& font() const { return font_; }
    bool usesBitmapFont() const { return font_ && font_->isBitmap(); }

    std::string fontPath;
    float fontSize = 32.0f;
    TextAlign alignment = TextAlign::kCenter;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::kMiddle;
    // An outline and a drop shadow in canvas units, for text over busy skies (TrueType only).
    float outlineWidth = 0.0f;
    Color outlineColor = Color::FromRgba8(40, 30, 20);
    Vector2 shadowOffset{};
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.0f};

    void DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale, float canvasScale) override;
    // The width of the text in canvas units for a bitmap font (0 for TrueType, which needs a device).
    float BitmapWidth() const;

  private:
    void RefreshGlyphs();
    void DrawBitmap(RenderContext& context, const Rect& rect, Vector2 scale);

    std::string text_;
    std::shared_ptr<const Font> font_;
    // The glyphs of the text, laid out once per change so that drawing does not decode every frame.
    std::vector<const BitmapGlyph*> glyphs_;
};

}  // namespace engine
