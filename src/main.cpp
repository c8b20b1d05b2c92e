#include <iostream>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Paths.h"
#include "platform/app/Application.h"
#include "scenes/GameScenes.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Pixel buffers (atlas pages, textures, screenshots) come and go with screens and scenes. Left to
    // itself glibc raises its mapping threshold after the first such buffer is freed and serves the next
    // ones from the heap, where freed pages stay resident; a fixed threshold gives each its own mapping,
    // so a freed page goes back to the system. At 4 MB rather than lower: the software renderer's
    // per-frame buffers stay on the heap, where at 128 KB mapping and unmapping them cost a third more
    // CPU per frame.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
    const auto parsed = engine::ParseCommandLine(argc, argv);
    if (parsed.help) {
        std::cout << engine::UsageText();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "error: " << parsed.error << "\n" << engine::UsageText();
        return 2;
    }
    // Before anything else starts: without its assets the game can only fail later and less clearly.
    std::string where;
    const auto assets = engine::Paths::LocateAssets(parsed.options->assetsDir, &where);
    if (!assets) {
        std::cerr << "error: " << where << std::endl;
        return 1;
    }
    engine::Paths::SetAssetRoots(assets->assets, assets->generated);
    engine::Application app(*parsed.options);
    std::string error;
    if (!app.Init(&error)) {
        std::cerr << "error: " << error << std::endl;
        return 1;
    }
    scenes::RegisterGameScenes(app);
    return app.Run(scenes::StartSceneName());
}
