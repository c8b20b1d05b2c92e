#pragma once

#include <memory>
#include <string_view>

#include "platform/World.h"

namespace engine {
class AudioClip;
class EffectSource;
class MusicSource;
class TextLabel;
}  // namespace engine

namespace testsupport {

inline constexpr std::string_view kDemoSceneName = "demo";

// The engine's test stand: a small scene that exercises the whole stack (scrolling blocks, a jumping
// character, text, sound) without the game. Built into the tests only; the headless game of the tests
// registers it next to the game's scenes.
void BuildDemoScene(engine::World& world);

// Moves its object left and wraps it around a strip of the given length.
class DemoScroller : public engine::Component {
  public:
    DemoScroller(float speed, float wrapAt, float stripLength)
        : speed_(speed), wrapAt_(wrapAt), length_(stripLength) {}
    void Update() override;

  private:
    float speed_;
    float wrapAt_;
    float length_;
};

// Scrolls a row of child blocks left and wraps each block around the strip.
class DemoStrip : public engine::Component {
  public:
    DemoStrip(float speed, float wrapAt, float stripLength)
        : speed_(speed), wrapAt_(wrapAt), length_(stripLength) {}
    void Update() override;

  private:
    float speed_;
    float wrapAt_;
    float length_;
};

// Jumps on a touch (pointer or Space, not over UI) under simple gravity; plays a sound per jump and the
// music loop from the start.
class DemoJumper : public engine::Component {
  public:
    static constexpr float kGroundY = -1.69f;
    static constexpr float kJumpSpeed = 7.5f;
    static constexpr float kGravity = -22.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    int jumps() const { return jumps_; }
    bool airborne() const { return airborne_; }

    engine::TextLabel* counter = nullptr;

  private:
    std::unique_ptr<engine::MusicSource> music_;
    std::unique_ptr<engine::EffectSource> effects_;
    std::shared_ptr<engine::AudioClip> jumpClip_;
    float velocity_ = 0.0f;
    int jumps_ = 0;
    bool airborne_ = false;
};

}  // namespace testsupport
