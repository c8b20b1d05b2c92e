#pragma once

#include "platform/Object.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/UiParticles.h"

namespace pimoly {

// The screens' particle effects, tuned once: gold sparkles around a celebration, confetti falling over a
// new record, and a short flare where coins arrive.
engine::UiParticles* AddSparkles(engine::GameObject& object, const engine::SpriteAtlas* atlas,
                                 engine::Vector2 area, bool looping);
engine::UiParticles* AddConfetti(engine::GameObject& object, engine::Vector2 area);
engine::UiParticles* AddCoinFlare(engine::GameObject& object, const engine::SpriteAtlas* atlas);

}  // namespace pimoly
