// The automation script runner, line by line against a fresh in-process headless game for every input.
// Each input gets a budget of frames, so that a long `seconds` does not turn into a hang report; screenshots
// go to this process's temporary folder, whatever file the line names.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "support/HeadlessGame.h"

namespace {

constexpr double kFrameBudget = 1800;  // half a minute of the game: past the logo into the menu and a run
constexpr int kScreenshotBudget = 2;   // the software renderer is slow

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The frames a line asks for, as far as it can be told before the runner reads it (0 when it asks for
// none or its number does not read; the runner then refuses it itself).
double FramesAskedFor(const std::vector<std::string>& words) {
    if (words.empty()) return 0;
    auto number = [](const std::string& text) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end == text.c_str() || std::isnan(value) ? 0.0 : std::fabs(value);
    };
    if (words[0] == "frames" && words.size() == 2) return number(words[1]);
    if (words[0] == "seconds" && words.size() == 2) return number(words[1]) * 60.0;
    if (words[0] == "drag" && words.size() == 6) return number(words[5]) * 60.0 + 1.0;
    return 1;  // every input command runs one frame
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string shot = fuzzsupport::TempDir() + "/shot.png";
    engine::AppOptions options;
    options.seed = 1;
    options.dataDir = fuzzsupport::TempDir() + "/data";
    std::filesystem::remove_all(options.dataDir);
    std::filesystem::create_directories(options.dataDir);
    testsupport::HeadlessGame game(options);
    FUZZ_REQUIRE(game.ok(), "the headless game does not start");

    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    double budget = kFrameBudget;
    int screenshots = kScreenshotBudget;
    for (std::string line; std::getline(script, line);) {
        auto words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        const double frames = FramesAskedFor(words);
        if (frames > budget) continue;
        budget -= frames;
        if (words[0] == "screenshot") {
            if (screenshots-- <= 0) continue;
            if (words.size() == 2) line = "screenshot " + shot;
        }
        if (!game.Run(line)) break;  // as the runner ends a script at its first bad line
        (void)game.TakeOutput();
        if (game.world().quitRequested()) break;
    }
    return 0;
}
