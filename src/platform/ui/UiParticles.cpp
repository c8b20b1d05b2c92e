/*
 * Runs a fixed pool of short-lived particles for a canvas element. Play clears the pool and emits
 * the burst, Update turns elapsed time into new particles and moves the living ones, and
 * DrawGraphic maps them to the screen. The alive flag alone marks a slot as taken, so a dead
 * particle's slot is simply filled again. Random draws share one state, so their order in Emit
 * decides what a given seed shows.
 */
#include "platform/ui/UiParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/render/Sprite.h"

namespace engine {

void UiParticles::Awake() {
    pool_.assign(static_cast<size_t>(std::max(0, maxParticles)), Particle{});
    raycastTarget = false;
}

void UiParticles::OnEnable() {
    if (playOnEnable) Play();
}

void UiParticles::Play() {
    // Reallocates only when maxParticles has changed since the last sizing, or when Play runs
    // before Awake.
    if (pool_.size() != static_cast<size_t>(std::max(0, maxParticles)))
        pool_.assign(static_cast<size_t>(std::max(0, maxParticles)), Particle{});
    for (auto& p : pool_) p.alive = false;
    playing_ = true;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    for (int i = 0; i < burst; ++i) Emit();
}

void UiParticles::Stop() {
    playing_ = false;
    for (auto& p : pool_) p.alive = false;
}

int UiParticles::aliveCount() const {
    return static_cast<int>(
        std::count_if(pool_.begin(), pool_.end(), [](const Particle& p) { return p.alive; }));
}

float UiParticles::Next01() {
    // xorshift32: cheap, and apart from the game's own generator.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

// Fills the first free slot. With none free the request is dropped, and living particles are left
// alone.
void UiParticles::Emit() {
    for (auto& p : pool_) {
        if (p.alive) continue;
        p.alive = true;
        p.age = 0.0f;
        // The lower limit keeps age / life in DrawGraphic from dividing by zero.
        p.life = std::max(0.01f, In(lifetime));
        p.position = {emitCentre.x + (Next01() - 0.5f) * emitSize.x,
                      emitCentre.y + (Next01() - 0.5f) * emitSize.y};
        p.velocity = {In(speedX), In(speedY)};
        p.size = In(size);
        p.flip = In(flipRate);
        p.color = colors.empty()
                      ? Color::White()
                      : colors[std::min(colors.size() - 1, static_cast<size_t>(Next01() * colors.size()))];
        return;
    }
}

void UiParticles::Update() {
    const float dt = world().time().unscaledDeltaTime();
    if (playing_) {
        elapsed_ += dt;
        const bool emitting = loop || elapsed_ < duration;
        if (emitting) {
            // The fraction carries over between frames: rate 20 with dt 0.016 adds 0.32, so the
            // fourth frame reaches 1.28, emits one and keeps 0.28.
            emitDebt_ += rateOverTime * dt;
            while (emitDebt_ >= 1.0f) {
                Emit();
                emitDebt_ -= 1.0f;
            }
        } else if (aliveCount() == 0) {
            playing_ = false;
        }
    }
    for (auto& p : pool_) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
    }
}

void UiParticles::DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale,
                              float /*canvasScale*/) {
    const Color base = drawColor();
    if (base.a <= 0.0f) return;
    const float cx = rect.x + rect.width * 0.5f;
    const float cy = rect.y + rect.height * 0.5f;
    for (const auto& p : pool_) {
        if (!p.alive) continue;
        const float t = p.age / p.life;
        float alpha = 1.0f;
        // With fadeOut 0.3, a particle at t = 0.85 has alpha 0.15 / 0.3 = 0.5.
        if (fadeOut > 0.0f && t > 1.0f - fadeOut) alpha = (1.0f - t) / fadeOut;
        float grow = 1.0f;
        // Half a sine wave: nothing at birth, full size at mid-life, nothing again at the end.
        if (twinkle) grow = std::sin(t * 3.14159265f);
        float width = p.size * aspect * grow;
        if (p.flip != 0.0f) width *= std::fabs(std::cos(p.age * p.flip * 3.14159265f));
        const float height = p.size * grow;
        if (width <= 0.01f || height <= 0.01f) continue;
        const Color c{p.color.r * base.r, p.color.g * base.g, p.color.b * base.b, p.color.a * base.a * alpha};
        // Half the size is taken off to centre the particle, and y is subtracted because canvas y
        // runs up while the screen runs down.
        const Rect at{cx + p.position.x * scale.x - width * scale.x * 0.5f,
                      cy - p.position.y * scale.y - height * scale.y * 0.5f, width * scale.x,
                      height * scale.y};
        if (sprite) {
            context.DrawSprite(sprite.get(), at, c);
        } else {
            context.FillRect(at, c);
        }
    }
}

}  // namespace engine
