/*
 * Fills the whole logical screen with one colour at an opacity read from the object's timeline
 * animation at each draw. Enabling registers the overlay with the render system and disabling
 * removes it, so the two must stay paired.
 */
#include "ui/ScreenFade.h"

#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"

namespace pimoly {

// Without a timeline component the alpha is 0, and DrawOverlay then skips the fill.
float ScreenFade::alpha() const {
    const auto* animation = gameObject().GetComponent<engine::TimelineAnimation>();
    return animation ? animation->Value("alpha", 0.0f) : 0.0f;
}

void ScreenFade::DrawOverlay(engine::RenderContext& context) {
    const float a = alpha();
    if (a <= 0.0f) return;
    engine::Color c = color;
    c.a = a;
    const auto size = context.logicalSize();
    context.FillRect({0, 0, size.x, size.y}, c);
}

void ScreenFade::OnEnable() {
    if (auto* render = world().GetSystem<engine::RenderSystem>()) render->AddOverlay(*this);
}

void ScreenFade::OnDisable() {
    if (auto* render = world().GetSystem<engine::RenderSystem>()) render->RemoveOverlay(*this);
}

}  // namespace pimoly
