#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/UiGraphics.h"

namespace engine {

// Small particle effects drawn by a canvas over its element: confetti, sparkles, coin flares. Positions
// are canvas units from the element's centre, y up. Runs in real time, so a celebration keeps moving on a
// paused screen, and uses a generator of its own so that effects never change the game's random draws.
// The pool is fixed at Awake, so a playing effect does not allocate.
class UiParticles : public Graphic {
  public:
    struct Range {
        float min = 0.0f;
        float max = 0.0f;
    };

    // Drawn with the sprite when there is one, else as a plain rectangle of the particle's colour.
    std::shared_ptr<const Sprite> sprite;
    std::vector<Color> colors{Color::White()};
    int maxParticles = 40;
    float rateOverTime = 20.0f;
    // Particles at once when the effect starts playing.
    int burst = 0;
    bool loop = true;
    // How long a non-looping effect emits.
    float duration = 1.0f;
    bool playOnEnable = true;
    Vector2 emitCentre{0.0f, 0.0f};
    Vector2 emitSize{0.0f, 0.0f};
    Range lifetime{1.0f, 1.0f};
    Range speedX{0.0f, 0.0f};
    Range speedY{0.0f, 0.0f};
    float gravity = 0.0f;
    Range size{12.0f, 12.0f};
    // Width over height of a particle (confetti strips are taller than wide).
    float aspect = 1.0f;
    // Confetti turning over: the width swings through zero this many times a second.
    Range flipRate{0.0f, 0.0f};
    // Sparkles: grow in, then shrink out, over the life.
    bool twinkle = false;
    // The last part of the life that fades out.
    float fadeOut = 0.3f;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void DrawGraphic(RenderContext& context, const Rect& rect, Vector2 scale, float canvasScale) override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int aliveCount() const;
    void SetSeed(uint32_t seed) { state_ = seed ? seed : 1u; }

  private:
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age = 0.0f;
        float life = 0.0f;
        float size = 0.0f;
        float flip = 0.0f;
        Color color;
        bool alive = false;
    };
    float Next01();
    float In(Range r) { return r.min + (r.max - r.min) * Next01(); }
    void Emit();

    std::vector<Particle> pool_;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float emitDebt_ = 0.0f;
    uint32_t state_ = 0x9E3779B9u;
};

}  // namespace engine
