#include "scenes/GameScenes.h"

#include "platform/app/Application.h"
#include "scenes/demo/DemoScene.h"

namespace scenes {

void RegisterGameScenes(engine::Application& app) {
    app.world().scenes().Register(std::string(kDemoSceneName), BuildDemoScene);
}

std::string StartSceneName() {
    return std::string(kDemoSceneName);
}

}  // namespace scenes
