#pragma once

#include "platform/Object.h"
#include "platform/render/Drawable.h"

namespace engine {
class TimelineAnimation;
}

namespace pimoly {

// Draws the full-screen fade overlay: a colour whose alpha follows the overlay's "alpha" animation track.
class ScreenFade : public engine::Component, public engine::Overlay {
  public:
    int overlayOrder() const override { return 1000; }  // above every screen
    void DrawOverlay(engine::RenderContext& context) override;
    void OnEnable() override;
    void OnDisable() override;
    float alpha() const;

    engine::Color color = engine::Color::FromRgba8(18, 22, 34);
};

}  // namespace pimoly
