#pragma once

#include <array>
#include <memory>

#include "core/EnumExpression.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class SpriteAtlas;
class SpriteRenderer;
class World;
}  // namespace engine

namespace pimoly {

class PlayerController;

// The splash where the runner drops into a hole: a crown of liquid, a ring on the surface and a spray of
// drops, once per fall, tinted like the liquid of the map's theme. It watches the runner rather than being
// told, so the fall itself stays as it was.
class WaterSplash : public engine::Component {
  public:
    static constexpr int kDrops = 10;

    void LateUpdate() override;

    // Starts the splash at this point of the world (the surface under the runner).
    void Play(engine::Vector2 at, engine::Color tint);
    bool isPlaying() const { return playing_; }
    // Splashes shown since the scene began.
    int count() const { return count_; }

    engine::Ref<PlayerController> runner;
    engine::Ref<engine::SpriteRenderer> crown;
    engine::Ref<engine::SpriteRenderer> ring;
    std::array<engine::Ref<engine::SpriteRenderer>, kDrops> drops;
    // The world height of the liquid's surface in a hole.
    float surfaceY = 0.0f;
    // The runner's drawing order while it sinks: behind the ground and the hole's liquid.
    int sinkOrder = -1;

    // The liquid's colour by map theme (normal, dino, fox, tiger, mirn).
    static engine::Color LiquidTint(int mapSkinType);

  private:
    void Pose();

    engine::Ref<engine::SpriteRenderer> sunk_;
    int sunkOrder_ = 0;
    bool splashedThisFall_ = false;
    bool playing_ = false;
    float age_ = 0.0f;
    int count_ = 0;
    engine::Color tint_ = engine::Color::White();
};

// The power dash's trail: fading after-images of the runner in the skin's colour peel off behind it while
// speed streaks flicker at its back. It lives on the dash effect object, so it shows exactly while the
// dash lasts.
class DashTrail : public engine::Component {
  public:
    static constexpr int kGhosts = 7;

    void OnEnable() override;
    void LateUpdate() override;

    // The after-images' colour for a skin.
    static engine::Color SkinTint(EnumExpression::PlayerSkinType skin);

    engine::Ref<PlayerController> runner;
    engine::Ref<engine::SpriteRenderer> streaks;
    std::array<engine::Ref<engine::SpriteRenderer>, kGhosts> ghosts;
    // Seconds of real time between two after-images, and how long one lasts.
    float interval = 0.04f;
    float life = 0.26f;
    // How fast an after-image falls behind, in world units per real second.
    float drift = 10.0f;
    // The streaks' size over their picture's.
    float streakScale = 1.3f;

    // After-images showing now.
    int shownGhosts() const;

  private:
    struct Ghost {
        float age = 0.0f;
        bool live = false;
    };
    std::array<Ghost, kGhosts> state_{};
    int next_ = 0;
    float sinceSpawn_ = 0.0f;
    int frame_ = 0;
};

// Adds the splash (a world object of its own, since the runner falls on past it) and the dash trail (on
// the dash effect object) to a runner.
void BuildRunnerEffects(engine::World& world, PlayerController& runner, engine::GameObject& dashEffect,
                        const std::shared_ptr<engine::SpriteAtlas>& effects, int runnerSortingOrder);

}  // namespace pimoly
