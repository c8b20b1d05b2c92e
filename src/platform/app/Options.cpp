/*
 * Turns the command line into an AppOptions value and picks the certificate authority file for the
 * backend connection. The parser fills a local AppOptions in one pass over the arguments, then
 * checks combinations that no single option can judge, and hands the value out only if both steps
 * pass. The authority choice runs separately on plain strings, and it depends on the parser having
 * trimmed the server address, since it compares that address exactly. Files and folders named by
 * options are not opened or looked for during parsing.
 */
#include "platform/app/Options.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/Device.h"
#include "platform/NumericCast.h"

namespace engine {

namespace {

#if !defined(__EMSCRIPTEN__)
// Where pimoly-server listens when started with no address or port.
constexpr std::string_view kLocalBackend = "https://127.0.0.1:8443";

// Builds the path without checking that the file exists; the caller does that. Only absolute
// values count: a relative XDG_DATA_HOME such as "data" is passed over for HOME, and with neither
// usable the result is empty.
std::string LocalBackendAuthority() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/pimoly/server/ca.pem";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/pimoly/server/ca.pem";
    return {};
}
#endif

}  // namespace

std::string ChooseCaBundle(const std::optional<std::string>& given, const std::string& built,
                           [[maybe_unused]] const std::string& serverUrl) {
    if (given) return *given;
    if (!built.empty()) return built;
#if !defined(__EMSCRIPTEN__)
    // A page trusts what its browser trusts; a desktop game trusts the local backend it was installed with.
    if (serverUrl == kLocalBackend) {
        const std::string local = LocalBackendAuthority();
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing, so an
        // unreachable folder ends in the empty result below.
        if (!local.empty() && std::filesystem::is_regular_file(local, ec)) return local;
    }
#endif
    return {};
}

const char* UsageText() {
    return "usage: pimoly [--headless SCRIPT|-] [--seed N] [--data-dir DIR] [--assets DIR]\n"
           "              [--clock ISO-LOCAL-TIME] [--lang EN|KO|JA|CHT|CHS] [--size WxH] [--scene NAME]\n"
           "              [--server https://HOST:PORT] [--ca CA-BUNDLE.pem] [--mixer]\n"
           "              [--renderer auto|software|accelerated] [--autopilot] [--frames N]\n"
           "              [--quit-after SECONDS] [--record SCRIPT] [--final-dump FILE]\n";
}

// Options may come in any order, and a repeated one overwrites the earlier value. The result holds
// options only on success; after an error or a help request they stay unset.
ParsedOptions ParseCommandLine(int argc, const char* const* argv) {
    ParsedOptions result;
    AppOptions options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--scene --mixer"
        // names a scene "--mixer". At the end of the line it returns false and leaves out
        // untouched.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Ends parsing at once: later arguments are not looked at, but a mistake before it has
        // already been reported.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        } else if (arg == "--headless") {
            if (!value(v)) return fail("--headless needs a script file or -");
            options.headless = true;
            options.script = std::string(v);
        } else if (arg == "--seed") {
            uint32_t seed = 0;
            if (!value(v) || !ParseWhole(v, seed)) return fail("--seed needs a non-negative integer");
            options.seed = seed;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            options.dataDir = std::string(v);
        } else if (arg == "--assets") {
            // An empty folder is refused because an empty assetsDir already means that none was
            // given.
            if (!value(v) || v.empty()) return fail("--assets needs the folder of the game's assets");
            options.assetsDir = std::string(v);
        } else if (arg == "--clock") {
            if (!value(v)) return fail("--clock needs a local time like 2026-12-22T19:30:00");
            options.clock = DateTime::ParseIso(v);
            if (!options.clock) return fail("--clock: not a local time: " + std::string(v));
        } else if (arg == "--lang") {
            if (!value(v)) return fail("--lang needs EN, KO, JA, CHT or CHS");
            options.language = LocaleTagForLanguageOption(std::string(v));
            if (!options.language) return fail("--lang: unknown language " + std::string(v));
        } else if (arg == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            const auto x = v.find('x');
            int w = 0;
            int h = 0;
            // The npos test must come first, as npos + 1 would wrap to 0. For "1136x640" the x is
            // at 4, giving "1136" and "640"; each side must lie in 16 to 8192.
            if (x == std::string_view::npos || !ParseWhole(v.substr(0, x), w) ||
                !ParseWhole(v.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
                return fail("--size: not a size like 1136x640: " + std::string(v));
            }
            options.width = w;
            options.height = h;
        } else if (arg == "--server") {
            if (!value(v) || v.rfind("https://", 0) != 0 || v.size() <= 8)
                return fail("--server needs an https:// address, like https://127.0.0.1:8443");
            std::string url(v);
            while (url.size() > 8 && url.back() == '/') url.pop_back();
            options.serverUrl = url;
        } else if (arg == "--ca") {
            if (!value(v) || v.empty())
                return fail("--ca needs a PEM file of trusted certificate authorities");
            options.caBundle = std::string(v);
        } else if (arg == "--mixer") {
            options.mixer = true;
        } else if (arg == "--renderer") {
            // A missing value and an unknown name both become nullopt and share one message.
            const auto renderer = value(v) ? ParseRendererOption(v) : std::nullopt;
            if (!renderer) return fail("--renderer needs auto, software or accelerated");
            options.renderer = *renderer;
        } else if (arg == "--autopilot") {
            options.autopilot = true;
        } else if (arg == "--frames") {
            long long frames = 0;
            if (!value(v) || !ParseWhole(v, frames) || frames < 1)
                return fail("--frames needs a positive number of frames");
            options.quitAfterFrames = frames;
        } else if (arg == "--quit-after") {
            double seconds = 0.0;
            // Written as a negated comparison so that NaN is refused too; seconds <= 0.0 would let
            // it through.
            if (!value(v) || !ParseWhole(v, seconds) || !(seconds > 0.0))
                return fail("--quit-after needs a positive number of seconds");
            options.quitAfterSeconds = seconds;
        } else if (arg == "--record") {
            // An empty name is refused because the checks below read an empty recordScript as no
            // recording.
            if (!value(v) || v.empty()) return fail("--record needs a script file to write");
            options.recordScript = std::string(v);
        } else if (arg == "--final-dump") {
            if (!value(v) || v.empty()) return fail("--final-dump needs a file to write");
            options.finalDump = std::string(v);
        } else if (arg == "--scene") {
            if (!value(v)) return fail("--scene needs a scene name");
            options.scene = std::string(v);
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    // These checks wait until the loop is done, so the order of the options cannot matter.
    if (options.headless && options.MeasurementRun())
        return fail(
            "--autopilot, --frames and --quit-after are for a window; a headless script says it itself");
    if (options.headless && !options.recordScript.empty())
        return fail("--record is for a window; a headless run is its script already");
    // Only the autopilot clashes with recording; --frames and --quit-after may be combined with
    // --record.
    if (options.autopilot && !options.recordScript.empty())
        return fail("--record takes the player's input; the autopilot's is not recorded");
    result.options = options;
    return result;
}

}  // namespace engine
