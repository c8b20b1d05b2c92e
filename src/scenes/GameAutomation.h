#pragma once

namespace engine {
class Application;
}

namespace scenes {

// The game's keys of the automation interface's dump.
void RegisterGameAutomation(engine::Application& app);

}  // namespace scenes
