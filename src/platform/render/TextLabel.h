#pragma once

#include <string>

#include "platform/World.h"
#include "platform/render/Drawable.h"
#include "platform/render/FontCache.h"
#include "platform/render/RenderContext.h"

namespace engine {

class RenderSystem;

// Text in the world, anchored at its object's position: horizontally by the alignment, vertically at
// the middle of the line. fontSize is in logical pixels at the default camera (100 logical pixels per
// world unit), so the text zooms with the camera and scales with its object like a sprite.
// A font file that can't be opened draws nothing.
class TextLabel : public Component, public WorldDrawable {
  public:
    static constexpr float kLogicalPixelsPerUnit = 100.0f;

    // UTF-8.
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& text() const { return text_; }

    std::string fontPath = DefaultFontPath();
    float fontSize = 32.0f;
    Color color = Color::White();
    TextAlign alignment = TextAlign::kCenter;
    int sortingOrder = 0;

    int drawOrder() const override { return sortingOrder; }
    void Draw(RenderContext& context, const CameraView& view) override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    std::string text_;
    RenderSystem* system_ = nullptr;
};

}  // namespace engine
