/*
 * Binds scene names to their build functions in the world's registry and picks the splash scene as
 * the first.
 */
#include "scenes/GameScenes.h"

#include "platform/app/Application.h"
#include "scenes/GameAutomation.h"
#include "scenes/GameScene.h"

namespace scenes {

void RegisterGameScenes(engine::Application& app) {
    auto& registry = app.world().scenes();
    // The names are string_views, so the registry is handed strings.
    registry.Register(std::string(kSplashSceneName), BuildSplashScene);
    registry.Register(std::string(kGameSceneName), BuildGameScene);
    registry.Register(std::string(kDailyBonusSceneName), BuildDailyBonusScene);
    RegisterGameAutomation(app);
}

std::string StartSceneName() {
    return std::string(kSplashSceneName);
}

}  // namespace scenes
