#pragma once

#include <cstdint>

namespace engine {

// Frame clocks. Scaled time follows the time scale (0 freezes it); real time never does.
class Time {
  public:
    static constexpr float kFixedDeltaTime = 0.02f;  // 50 Hz physics step in scaled time
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    // Scaled frame time; inside a fixed step it is the fixed step.
    float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    // Scaled seconds since start-up (advances by deltaTime each frame).
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    double realtimeSinceStartup() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Called by the world at the start of a frame with the real time that passed.
    void BeginFrame(double realDelta) {
        if (realDelta < 0.0) realDelta = 0.0;
        const double clamped = realDelta > kMaximumDeltaTime ? kMaximumDeltaTime : realDelta;
        ++frameCount_;
        unscaledDeltaTime_ = static_cast<float>(clamped);
        unscaledTime_ += realDelta;
        deltaTime_ = unscaledDeltaTime_ * timeScale_;
        time_ += deltaTime_;
        // Smoothed like a short moving average, so scenery drift does not jitter with frame spikes.
        smoothDeltaTime_ = frameCount_ == 1 ? deltaTime_ : smoothDeltaTime_ * 0.8f + deltaTime_ * 0.2f;
    }
    void BeginFixedStep() {
        inFixedStep_ = true;
        fixedTime_ += kFixedDeltaTime;
    }
    void EndFixedStep() { inFixedStep_ = false; }

  private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float smoothDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
