#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "platform/app/RendererChoice.h"

namespace engine {

// The command line of the executable.
struct AppOptions {
    bool headless = false;
    std::string script;  // file path, or "-" for standard input (headless only)
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::string assetsDir;  // the packaged assets; empty: found by where the executable is
    std::optional<DateTime> clock;
    std::optional<std::string> language;  // locale tag
    int width = 1136;
    int height = 640;
    std::string scene;  // the first scene; empty for the game's own start scene
    // The backend (content and game services) and the authority its certificate is checked against;
    // unset, the build's settings.
    std::optional<std::string> serverUrl;
    std::optional<std::string> caBundle;
    // Headless with sound through SDL_mixer on SDL's dummy device instead of the recorder, so a memory
    // benchmark counts decoded sounds; nothing is then recorded for dump's sounds and music.
    bool mixer = false;
    RendererOption renderer = RendererOption::Auto;  // window only
    // Measurement runs in a window: the autopilot plays from the start (it starts a run from the menu),
    // and the game quits by itself after so many frames (of the run, with the autopilot) or seconds.
    bool autopilot = false;
    std::optional<long long> quitAfterFrames;
    std::optional<double> quitAfterSeconds;
    bool MeasurementRun() const { return autopilot || quitAfterFrames || quitAfterSeconds; }
    // A window session written as an automation script that replays it headless, frame for frame.
    std::string recordScript;
    // One dump line written here after the last frame, before the quit path (either backend).
    std::string finalDump;
};

struct ParsedOptions {
    std::optional<AppOptions> options;
    std::string error;  // set when the command line is not understood
    bool help = false;
};

ParsedOptions ParseCommandLine(int argc, const char* const* argv);
const char* UsageText();

// The authority the backend's certificate is checked against: --ca, else the build's setting, else, for
// the local backend at its default address, the one pimoly-server makes in its data folder
// ($XDG_DATA_HOME/pimoly/server/ca.pem or ~/.local/share/pimoly/server/ca.pem) when it is there. Empty: the
// system's authorities.
std::string ChooseCaBundle(const std::optional<std::string>& given, const std::string& built,
                           const std::string& serverUrl);

}  // namespace engine
