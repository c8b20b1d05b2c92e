#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/World.h"
#include "platform/render/Drawable.h"
#include "platform/render/PixelTypes.h"
#include "platform/render/Sprite.h"

namespace engine {

class RenderSystem;

// Both ends included; equal ends give a constant.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

// Emits particles from its object and draws them as one world drawable at sortingOrder. A cycle lasts
// `duration`: it starts with `burstCount` particles and emits `rateOverTime` per second; a looping system
// starts the next cycle, another stops emitting and stops playing once its last particle dies. A particle
// flies in a straight line from where it was born, bent by gravity, its colour going from startColor to
// endColor over its life. At most maxParticles live at once (the pool is made when it first plays and
// remade only when the figure changes); emission beyond that is dropped. Random draws come from the
// shared generator, so a seeded run repeats. Disabling it stops and clears it.
class ParticleSystem : public Component, public WorldDrawable {
  public:
    enum class Shape { kSquare, kCircle };

    float duration = 1.0f;
    bool loop = false;
    // Plays from the start whenever it becomes enabled on an active object.
    bool playOnEnable = true;
    int maxParticles = 64;

    int burstCount = 0;
    float rateOverTime = 10.0f;

    FloatRange startLifetime{1.0f, 1.0f};
    // World units per second, in a direction `angle` degrees anticlockwise from +x, spread evenly over
    // `spread` degrees around it (360: every way).
    FloatRange startSpeed{1.0f, 1.0f};
    float angle = 90.0f;
    float spread = 0.0f;
    // Particles are born anywhere in a box of this size centred on the object.
    Vector2 emitBoxSize;
    // Downward acceleration in world units per second squared.
    float gravity = 0.0f;
    // Width and height in world units; a sprite is stretched over the square.
    FloatRange startSize{0.1f, 0.1f};
    Color startColor = Color::White();
    Color endColor = Color::White();

    // Without a sprite each particle is a plain square or circle of its colour; a sprite is tinted by it.
    std::shared_ptr<const Sprite> sprite;
    Shape shape = Shape::kSquare;
    bool useUnscaledTime = false;
    // Local space: particles move with the object and follow its scale. World space: they stay where they
    // were born.
    bool worldSpace = false;
    int sortingOrder = 0;

    // One particle as it stands now, in world units.
    struct ParticleState {
        Vector2 position;
        Vector2 size;
        Color color;
        float age;
        float lifetime;
    };

    // Starts a new cycle (with its burst) unless it is already emitting; resumes a paused system.
    void Play();
    // Freezes every particle where it is, still drawn, until Play.
    void Pause();
    // Stops emitting; with clear the particles go at once, otherwise they live out their lives.
    void Stop(bool clear = true);
    // Removes every particle; emission goes on if it was emitting.
    void Clear();
    // Moves a playing system on by this much time, as its frames would (a paused one does not move).
    void Simulate(float seconds);

    // Emitting, or still moving particles after emission stopped; not while paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    size_t particleCount() const { return live_; }
    // Oldest first; i < particleCount().
    ParticleState particle(size_t i) const;

    int drawOrder() const override { return sortingOrder; }
    void Draw(RenderContext& context, const CameraView& view) override;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    struct Particle {
        Vector2 origin;  // world or local, as the system's space
        Vector2 velocity;
        float age;
        float lifetime;
        float size;
    };

    void EnsurePool();
    ParticleState StateOf(const Particle& p, Vector3 objectPosition, Vector3 objectScale) const;
    void Advance(double seconds);
    void Emit(int count, float age);
    float CycleLength() const;
    void FillEllipse(RenderContext& context, const OutputRect& box, Color color);

    std::vector<Particle> pool_;
    size_t live_ = 0;
    double cycleTime_ = 0.0;
    int emittedThisCycle_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    RenderSystem* system_ = nullptr;
};

}  // namespace engine
