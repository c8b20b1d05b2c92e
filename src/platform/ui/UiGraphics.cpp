/*
 * Draws images and one-line labels into the rect a canvas hands them. An image fits its sprite
 * into the rect, cuts that area by the fill, and draws the sprite at full size behind a clip. A
 * label takes one of two paths, chosen by the font it holds: glyph sprites set along a moving pen,
 * or device text placed by its alignment point. SetText and SetFont rebuild the glyph list that
 * bitmap measuring and drawing read, so those two never decode the text themselves.
 */
#include "platform/ui/UiGraphics.h"

#include <algorithm>
#include <cmath>

#include "platform/render/FontCache.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/Sprite.h"

namespace engine {

namespace {

// The smaller ratio wins, so neither side overflows: a 50x50 sprite in a 200x100 rect gets k = 2
// and becomes 100x100, moved 50 to the right. An empty size or rect returns the rect unchanged,
// which also avoids a division by zero.
Rect FitAspect(const Rect& rect, Vector2 size) {
    if (size.x <= 0.0f || size.y <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return rect;
    const float k = std::min(rect.width / size.x, rect.height / size.y);
    const float w = size.x * k;
    const float h = size.y * k;
    return {rect.x + (rect.width - w) * 0.5f, rect.y + (rect.height - h) * 0.5f, w, h};
}

}  // namespace

Rect Image::DrawnRect(const Rect& rect) const {
    Rect r = preserveAspect && sprite ? FitAspect(rect, sprite->designSize()) : rect;
    if (type != Type::Filled) return r;
    const float fill = mathf::Clamp01(fillAmount);
    if (fillMethod == FillMethod::Horizontal) {
        const float w = r.width * fill;
        // Origin 1 keeps the right edge in place: a width of 200 at fill 0.25 leaves 50, so x
        // moves by 150.
        if (fillOrigin == 1) r.x += r.width - w;
        r.width = w;
    } else {
        // The screen is y-down: the bottom origin keeps the lower edge.
        const float h = r.height * fill;
        if (fillOrigin != 1) r.y += r.height - h;
        r.height = h;
    }
    return r;
}

void Image::DrawGraphic(RenderContext& context, const Rect& rect, Vector2 /*scale*/, float /*canvasScale*/) {
    const Color c = drawColor();
    if (c.a <= 0.0f) return;
    const Rect whole = preserveAspect && sprite ? FitAspect(rect, sprite->designSize()) : rect;
    const Rect shown = DrawnRect(rect);
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    if (!sprite) {
        context.FillRect(shown, c);
        return;
    }
    // A complete image needs no clip, so only a partial fill pays for one.
    if (type != Type::Filled || fillAmount >= 1.0f) {
        context.DrawSprite(sprite.get(), whole, c);
        return;
    }
    // The sprite keeps its full size; the clip cuts away the unfilled part.
    ClipScope clip(context, shown);
    context.DrawSprite(sprite.get(), whole, c);
}

Text::Text() : fontPath(DefaultFontPath()) {}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    RefreshGlyphs();
}

void Text::SetFont(std::shared_ptr<const Font> font) {
    font_ = std::move(font);
    // A bitmap font leaves fontPath alone, so setting a null font later goes back to drawing with
    // the last path.
    if (font_ && !font_->isBitmap()) fontPath = font_->filePath();
    // The list holds raw pointers obtained from the previous font, so it has to be rebuilt before
    // anything reads it again.
    RefreshGlyphs();
}

void Text::RefreshGlyphs() {
    glyphs_.clear();
    if (!usesBitmapFont()) return;
    // The label changes as often as the score does: decode in place and keep the list's capacity.
    ForEachCodepoint(text_, [this](char32_t c) {
        // A codepoint the font has no glyph for is dropped and takes up no width.
        if (const BitmapGlyph* glyph = font_->Glyph(c)) glyphs_.push_back(glyph);
    });
}

float Text::BitmapWidth() const {
    if (!usesBitmapFont() || glyphs_.empty() || font_->lineHeight() <= 0.0f) return 0.0f;
    // Spacing lies only between glyphs. Three glyphs of advance 10 with spacing 2 make 34; at line
    // height 16 and fontSize 32 the result is 68. The empty check above keeps size() - 1 from
    // wrapping around.
    float design = font_->spacing() * static_cast<float>(glyphs_.size() - 1);
    for (const BitmapGlyph* g : glyphs_) design += g->advance;
    return design * fontSize / font_->lineHeight();
}

void Text::DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale, float canvasScale) {
    if (text_.empty()) return;
    if (usesBitmapFont()) {
        DrawBitmap(context, rect, scale);
        return;
    }
    const Color c = drawColor();
    if (c.a <= 0.0f) return;
    // Made at the canvas's density and stretched by the element's own scales, so that a scale animation
    // does not open a font size per frame.
    const float pixels = fontSize * canvasScale * context.scale();
    const int pixelSize = std::max(1, static_cast<int>(std::lround(pixels)));
    // Text is made at whole pixel sizes, and fit makes up for the rounding: 20.4 pixels gives size
    // 20 and fit 1.02. The minimum of 1 keeps this division valid for tiny text.
    const float fit = pixels / static_cast<float>(pixelSize);
    const float base = canvasScale > 0.0f ? canvasScale : 1.0f;
    // The scale already includes the canvas scale, so dividing by it leaves just the element's own
    // stretch.
    const Vector2 stretch{scale.x / base * fit, scale.y / base * fit};
    const float s = context.scale();
    float x = rect.x;
    if (alignment == TextAlign::kCenter) x += rect.width * 0.5f;
    if (alignment == TextAlign::kRight) x += rect.width;
    float y = rect.y + rect.height * 0.5f;
    // y marks the middle of the line, so only top and bottom alignment need the text's height from
    // the device. That height is in output pixels, hence the division by s: 40 pixels at s = 2 and
    // stretch 1 give a half of 10.
    if (verticalAlignment != TextVerticalAlign::kMiddle) {
        const TextTexture t = context.device().Text(fontPath, pixelSize, text_);
        const float half = static_cast<float>(t.height) * stretch.y * 0.5f / s;
        y = verticalAlignment == TextVerticalAlign::kTop ? rect.y + half : rect.y + rect.height - half;
    }
    TextEffects effects;
    const float density = canvasScale * context.scale();
    if (outlineWidth > 0.0f) {
        // A thin outline still gets one whole pixel instead of rounding away to nothing.
        effects.outline = std::max(1, static_cast<int>(std::lround(outlineWidth * density)));
        effects.outlineColor = outlineColor;
    }
    effects.shadow = shadowOffset * density;
    // Canvas y runs up; output y runs down.
    effects.shadow.y = -effects.shadow.y;
    effects.shadowColor = shadowColor;
    context.DrawTextOutput(text_, fontPath, pixelSize, {x * s, y * s}, stretch, c, alignment, effects);
}

void Text::DrawBitmap(RenderContext& context, const Rect& rect, Vector2 scale) {
    const Color c = drawColor();
    if (c.a <= 0.0f || glyphs_.empty() || font_->lineHeight() <= 0.0f) return;
    const float k = fontSize / font_->lineHeight();
    const float kx = k * scale.x;
    const float ky = k * scale.y;
    const float width = BitmapWidth() * scale.x;
    const float lineHeight = font_->lineHeight() * ky;
    float pen = rect.x;
    if (alignment == TextAlign::kCenter) pen += (rect.width - width) * 0.5f;
    if (alignment == TextAlign::kRight) pen += rect.width - width;
    float top = rect.y + (rect.height - lineHeight) * 0.5f;
    if (verticalAlignment == TextVerticalAlign::kTop) top = rect.y;
    if (verticalAlignment == TextVerticalAlign::kBottom) top = rect.y + rect.height - lineHeight;
    for (const BitmapGlyph* glyph : glyphs_) {
        if (glyph->sprite) {
            const Vector2 size = glyph->sprite->designSize();
            // Glyphs stand on the line's bottom, so a short comma sits low like a printed one.
            const float h = size.y * ky;
            context.DrawSprite(glyph->sprite.get(), {pen, top + lineHeight - h, size.x * kx, h}, c);
        }
        // The pen moves on even when a glyph has no sprite, which is how a blank keeps its room.
        pen += (glyph->advance + font_->spacing()) * kx;
    }
}

}  // namespace engine
