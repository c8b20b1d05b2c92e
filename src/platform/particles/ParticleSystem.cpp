#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL.h>

#include "platform/render/RenderContext.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Shortest cycle, so a zero duration cannot spin the emission loop.
constexpr float kMinCycle = 0.01f;

Color LerpColor(Color a, Color b, float t) {
    return {mathf::Lerp(a.r, b.r, t), mathf::Lerp(a.g, b.g, t), mathf::Lerp(a.b, b.b, t),
            mathf::Lerp(a.a, b.a, t)};
}

// The rows of a circle being filled: one buffer for every system, reused every frame so that drawing does
// not allocate.
std::vector<SDL_FRect>& EllipseSpans() {
    thread_local std::vector<SDL_FRect> spans;
    return spans;
}

}  // namespace

float ParticleSystem::CycleLength() const {
    return std::max(duration, kMinCycle);
}

void ParticleSystem::EnsurePool() {
    const size_t capacity = static_cast<size_t>(std::max(maxParticles, 0));
    if (pool_.size() == capacity) return;
    pool_.resize(capacity);
    live_ = std::min(live_, capacity);
    EllipseSpans().reserve(128);  // rows of the tallest circle; grows once if one is taller
}

void ParticleSystem::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_) return;
    EnsurePool();
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0;
    emittedThisCycle_ = 0;
    Emit(burstCount, 0.0f);
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    paused_ = false;
    if (clear) live_ = 0;
    if (live_ == 0) playing_ = false;
}

void ParticleSystem::Clear() {
    live_ = 0;
    if (!emitting_) {
        playing_ = false;
        paused_ = false;
    }
}

void ParticleSystem::Simulate(float seconds) {
    Advance(seconds);
}

void ParticleSystem::Update() {
    const Time& time = world().time();
    Advance(useUnscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
}

void ParticleSystem::Advance(double seconds) {
    if (!playing_ || paused_ || !(seconds > 0.0)) return;
    EnsurePool();
    const float dt = static_cast<float>(seconds);
    // Stable compaction keeps the oldest first, so overlapping particles do not swap places when one dies.
    size_t kept = 0;
    for (size_t i = 0; i < live_; ++i) {
        Particle p = pool_[i];
        p.age += dt;
        if (p.age < p.lifetime) pool_[kept++] = p;
    }
    live_ = kept;

    double remaining = seconds;
    const double length = CycleLength();
    if (loop && emitting_) {
        // A long leap: the rest of this cycle and whole cycles after it would have no particle left alive
        // by the end, so they are not simulated.
        const double longest = std::max(startLifetime.min, startLifetime.max);
        const double left = length - cycleTime_;
        const double skipped = std::floor((remaining - left - longest) / length);
        if (skipped >= 1.0) {
            remaining -= left + skipped * length;
            cycleTime_ = 0.0;
            emittedThisCycle_ = 0;
            Emit(burstCount, static_cast<float>(remaining));
        }
    }
    while (emitting_ && remaining > 0.0) {
        const double left = length - cycleTime_;
        const bool ends = remaining >= left;
        const double span = ends ? left : remaining;
        cycleTime_ = ends ? length : cycleTime_ + span;
        remaining -= span;
        // Counted from the start of the cycle rather than accumulated, so frame sizes do not change how
        // many come out; each is aged from the moment it was due.
        const int due =
            rateOverTime > 0.0f ? static_cast<int>(std::floor(rateOverTime * cycleTime_ + 1e-6)) : 0;
        for (; emittedThisCycle_ < due; ++emittedThisCycle_) {
            const double bornAt = (emittedThisCycle_ + 1) / static_cast<double>(rateOverTime);
            Emit(1, static_cast<float>(std::max(0.0, cycleTime_ - bornAt) + remaining));
        }
        if (!ends) break;
        if (loop) {
            cycleTime_ = 0.0;
            emittedThisCycle_ = 0;
            Emit(burstCount, static_cast<float>(remaining));
        } else {
            emitting_ = false;
        }
    }
    if (!emitting_ && live_ == 0) playing_ = false;
}

void ParticleSystem::Emit(int count, float age) {
    Random& random = Random::Shared();
    const Vector2 here = worldSpace ? gameObject().position().xy() : Vector2{};
    for (int n = 0; n < count && live_ < pool_.size(); ++n) {
        Particle p;
        p.lifetime = random.Range(startLifetime.min, startLifetime.max);
        const float speed = random.Range(startSpeed.min, startSpeed.max);
        const float degrees = angle + random.Range(-0.5f, 0.5f) * spread;
        p.size = random.Range(startSize.min, startSize.max);
        const float bx = random.Range(-0.5f, 0.5f) * emitBoxSize.x;
        const float by = random.Range(-0.5f, 0.5f) * emitBoxSize.y;
        if (age >= p.lifetime) continue;  // born and gone within the same step
        const float radians = degrees * kPi / 180.0f;
        p.origin = here + Vector2{bx, by};
        p.velocity = Vector2{std::cos(radians), std::sin(radians)} * speed;
        p.age = age;
        pool_[live_++] = p;
    }
}

ParticleSystem::ParticleState ParticleSystem::StateOf(const Particle& p, Vector3 objectPosition,
                                                      Vector3 objectScale) const {
    // Closed form rather than integrated, so the path does not depend on the frame rate.
    Vector2 offset = p.origin + p.velocity * p.age + Vector2{0.0f, -0.5f * gravity * p.age * p.age};
    Vector2 size{p.size, p.size};
    if (!worldSpace) {
        offset = objectPosition.xy() + Vector2{offset.x * objectScale.x, offset.y * objectScale.y};
        size = {p.size * std::fabs(objectScale.x), p.size * std::fabs(objectScale.y)};
    }
    const float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    return {offset, size, LerpColor(startColor, endColor, t), p.age, p.lifetime};
}

ParticleSystem::ParticleState ParticleSystem::particle(size_t i) const {
    const GameObject& o = gameObject();
    return StateOf(pool_[i], o.position(), o.lossyScale());
}

void ParticleSystem::Draw(RenderContext& context, const CameraView& view) {
    if (live_ == 0) return;
    const GameObject& o = gameObject();
    const Vector3 position = o.position();
    const Vector3 scale = o.lossyScale();
    const Rect seen = view.worldRect();
    const float rasterScale =
        sprite ? context.OutputPixelsPerWorldUnit(view) / sprite->pixelsPerUnit() : 0.0f;
    for (size_t i = 0; i < live_; ++i) {
        const ParticleState s = StateOf(pool_[i], position, scale);
        const Rect world{s.position.x - s.size.x * 0.5f, s.position.y - s.size.y * 0.5f, s.size.x, s.size.y};
        if (s.color.a <= 0.0f || !seen.Overlaps(world)) continue;
        const OutputRect out = context.WorldRectToOutput(view, world);
        if (sprite) {
            context.DrawSpriteOutput(*sprite, rasterScale, out, s.color, Flip::kNone);
        } else if (shape == Shape::kSquare) {
            context.FillOutputRect(out, s.color);
        } else {
            FillEllipse(context, out, s.color);
        }
    }
}

// One span per output row: plain rectangles draw the same on every renderer, and the software one (used
// headless) does this without allocating, unlike triangle geometry.
void ParticleSystem::FillEllipse(RenderContext& context, const OutputRect& box, Color color) {
    const float rx = box.w * 0.5f;
    const float ry = box.h * 0.5f;
    if (rx <= 0.0f || ry <= 0.0f) return;
    const float cx = box.x + rx;
    const float cy = box.y + ry;
    std::vector<SDL_FRect>& spans = EllipseSpans();
    spans.clear();
    const int top = static_cast<int>(std::floor(box.y));
    const int bottom = static_cast<int>(std::ceil(box.y + box.h));
    for (int y = top; y < bottom; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        if (dy <= -1.0f || dy >= 1.0f) continue;
        const float half = rx * std::sqrt(1.0f - dy * dy);
        const float left = std::round(cx - half);
        const float right = std::round(cx + half);
        if (right > left) spans.push_back({left, static_cast<float>(y), right - left, 1.0f});
    }
    if (spans.empty()) return;
    SDL_Renderer* renderer = context.device().renderer();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
                           ChannelByte(color.a));
    SDL_RenderFillRectsF(renderer, spans.data(), static_cast<int>(spans.size()));
}

void ParticleSystem::OnEnable() {
    system_ = world().GetSystem<RenderSystem>();
    if (system_) system_->Register(static_cast<WorldDrawable&>(*this));
    if (playOnEnable) {
        Stop(true);
        Play();
    }
}

void ParticleSystem::OnDisable() {
    if (system_) system_->Unregister(static_cast<WorldDrawable&>(*this));
    system_ = nullptr;
    Stop(true);
}

}  // namespace engine
