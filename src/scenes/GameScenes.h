#pragma once

#include <string>

namespace engine {
class Application;
}

namespace scenes {

// Registers every scene of the game with the application's world.
void RegisterGameScenes(engine::Application& app);
// The scene the executable starts with.
std::string StartSceneName();

}  // namespace scenes
