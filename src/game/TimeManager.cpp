#include "game/TimeManager.h"

#include <cmath>
#include <limits>

#include "platform/World.h"

namespace pimoly {

namespace {

engine::DateTime Now() {
    const engine::World* world = engine::World::Current();
    return world ? world->clock().Now() : engine::WallClock::HostNow();
}

}  // namespace

void TimeManager::Awake() {
    StartGame();
}

void TimeManager::Start() {
    lastInterval = static_cast<float>(world().time().realtimeSinceStartup());
}

void TimeManager::Update() {
    const engine::Time& time = world().time();
    delta = pause ? 0.0f : time.deltaTime();
    // Real time that stood still or went back (a clock reset) counts as no time at all.
    const float now = static_cast<float>(time.realtimeSinceStartup());
    if (now > lastInterval) {
        ignoreDelta = now - lastInterval;
        lastInterval = now;
    } else {
        ignoreDelta = 0.0f;
    }
    gameTime += delta;
    playTime += delta;
    stageTime += delta;
    zoneTime += delta;
    timeScale = time.timeScale();
}

void TimeManager::StartGame() {
    if (const engine::World* world = engine::World::Current())
        gameTime = static_cast<float>(world->time().time());
    playTime = 0.0f;
}

void TimeManager::SetUTCStandard(int32_t standard) {
    m_UTCStandard = standard;
    standardRunTime = Now();
}

float TimeManager::runTime() {
    const int64_t ticks = (Now() - standardRunTime).Ticks();
    return static_cast<float>(ticks) / static_cast<float>(engine::TimeSpan::kTicksPerSecond);
}

int32_t TimeManager::GetCurrntUTCTime() {
    // Summed in double: a float cannot hold a present-day UTC second. Before any reference time is given
    // the elapsed time is centuries, which saturates instead of overflowing.
    const double sum = static_cast<double>(m_UTCStandard) + std::trunc(static_cast<double>(runTime()));
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (!(sum > kMin)) return std::numeric_limits<int32_t>::min();
    if (sum >= kMax) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(sum);
}

}  // namespace pimoly
