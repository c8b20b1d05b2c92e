#pragma once

#include <cstdint>

#include "platform/DateTime.h"
#include "platform/Object.h"

namespace pimoly {

// Game clocks kept as statics and advanced once a frame: a paused game time and its sums (game, play,
// stage, zone), the real frame time, and a reference time handed in from outside that runs on the wall
// clock. Nothing in the game's own flow reads them; they are here for tools and modes that want a clock
// of their own that can be paused without touching the engine's time scale.
class TimeManager : public engine::Component {
  public:
    static inline float gameTime = 0.0f;
    static inline float playTime = 0.0f;
    static inline float stageTime = 0.0f;
    static inline float zoneTime = 0.0f;
    // This frame's scaled time, 0 while paused.
    static inline float delta = 0.0f;
    // Real time since the previous frame, whatever the pause and the time scale.
    static inline float ignoreDelta = 0.0f;
    static inline float timeScale = 1.0f;
    static inline bool pause = false;
    static inline int32_t m_UTCStandard = 0;
    static inline engine::DateTime standardRunTime = engine::DateTime::MinValue();

    // Real time since start-up at the previous frame.
    float lastInterval = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    static void StartGame();
    static void Pause() { pause = true; }
    static void Resume() { pause = false; }
    static void SetUTCStandard(int32_t standard);
    // Seconds since the reference time was given.
    static float runTime();
    static int32_t GetCurrntUTCTime();
};

}  // namespace pimoly
