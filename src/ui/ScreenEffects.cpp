/*
 * Attaches ready-tuned particle emitters to screen objects and returns each one for the caller to
 * adjust or start. Sparkles and confetti are each built from a new component, while the coin flare
 * reuses the sparkle setup and then overrides part of it. Settings not assigned here keep the
 * component's own defaults.
 */
#include "ui/ScreenEffects.h"

namespace pimoly {

namespace {
const engine::Color kGold = engine::Color::FromRgba8(255, 214, 90);
const engine::Color kPaleGold = engine::Color::FromRgba8(255, 246, 200);
}  // namespace

engine::UiParticles* AddSparkles(engine::GameObject& object, const engine::SpriteAtlas* atlas,
                                 engine::Vector2 area, bool looping) {
    auto* p = object.AddComponent<engine::UiParticles>();
    // Without an atlas the sprite stays null and the rest of the setup still applies.
    p->sprite = atlas ? atlas->Get("ui_sparkle") : nullptr;
    p->colors = {kGold, kPaleGold, engine::Color::White()};
    p->maxParticles = 30;
    p->loop = looping;
    p->duration = 0.6f;
    p->rateOverTime = looping ? 14.0f : 30.0f;
    p->burst = looping ? 4 : 8;
    p->emitSize = area;
    p->lifetime = {0.6f, 1.2f};
    p->speedY = {-10.0f, 30.0f};
    p->size = {18.0f, 36.0f};
    p->twinkle = true;
    p->fadeOut = 0.0f;
    return p;
}

engine::UiParticles* AddConfetti(engine::GameObject& object, engine::Vector2 area) {
    auto* p = object.AddComponent<engine::UiParticles>();
    p->colors = {engine::Color::FromRgba8(255, 92, 138), engine::Color::FromRgba8(255, 206, 60),
                 engine::Color::FromRgba8(80, 200, 255), engine::Color::FromRgba8(120, 220, 110),
                 engine::Color::FromRgba8(176, 120, 255)};
    p->maxParticles = 120;
    p->rateOverTime = 20.0f;
    p->burst = 20;
    // Confetti starts in a strip 20 units high, half the area's height above the centre: an area
    // 640 high puts it at y = 320.
    p->emitCentre = {0.0f, area.y * 0.5f};
    p->emitSize = {area.x, 20.0f};
    p->lifetime = {2.6f, 3.6f};
    p->speedX = {-40.0f, 40.0f};
    p->speedY = {-150.0f, -60.0f};
    p->gravity = 40.0f;
    p->size = {16.0f, 24.0f};
    p->aspect = 0.75f;
    p->flipRate = {0.4f, 1.2f};
    p->fadeOut = 0.25f;
    return p;
}

engine::UiParticles* AddCoinFlare(engine::GameObject& object, const engine::SpriteAtlas* atlas) {
    auto* p = AddSparkles(object, atlas, {40.0f, 40.0f}, false);
    // These lines must follow AddSparkles, which has already written most of the same fields. With
    // a rate of zero, the flare's particles come from the burst of 10 alone.
    p->playOnEnable = false;
    p->rateOverTime = 0.0f;
    p->burst = 10;
    p->duration = 0.1f;
    p->lifetime = {0.35f, 0.6f};
    p->speedX = {-120.0f, 120.0f};
    p->speedY = {-80.0f, 140.0f};
    p->size = {14.0f, 26.0f};
    return p;
}

}  // namespace pimoly
