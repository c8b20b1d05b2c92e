#include <iostream>
#include <string>

#include "platform/app/Application.h"
#include "scenes/GameScenes.h"

int main(int argc, char** argv) {
    const auto parsed = engine::ParseCommandLine(argc, argv);
    if (parsed.help) {
        std::cout << engine::UsageText();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "error: " << parsed.error << "\n" << engine::UsageText();
        return 2;
    }
    engine::Application app(*parsed.options);
    std::string error;
    if (!app.Init(&error)) {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }
    scenes::RegisterGameScenes(app);
    return app.Run(scenes::StartSceneName());
}
