#pragma once

#include <string_view>

namespace engine {
class World;
}

namespace scenes {

inline constexpr std::string_view kSplashSceneName = "splash";
inline constexpr std::string_view kGameSceneName = "game";
inline constexpr std::string_view kDailyBonusSceneName = "dailyBonus";

// The first scene: it only loads "game".
void BuildSplashScene(engine::World& world);
// Main menu and runs: the managers, the controllers, the world, the runner and the screens.
void BuildGameScene(engine::World& world);
// The daily bonus run.
void BuildDailyBonusScene(engine::World& world);

}  // namespace scenes
