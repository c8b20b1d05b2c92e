/*
 * Checks the machine around SDL's start, so that a missing display or sound card gives a readable
 * message. A driver the user has chosen is left alone throughout. The functions work partly
 * through SDL hints, so MissingDisplay and AvoidAudioDriversWithoutDevice have an effect only
 * before SDL starts the matching subsystem.
 */
#include "platform/app/StartupChecks.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

// A variable set to an empty string counts as unset.
bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool Chosen(const char* variable, const char* hint) {
    const char* set = hint ? SDL_GetHint(hint) : nullptr;
    return Set(variable) || (set && *set);
}

}  // namespace

std::string MissingDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (Chosen("SDL_VIDEODRIVER", SDL_HINT_VIDEODRIVER)) return {};
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        return "no display (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless SCRIPT to play "
               "without a window";
    // With only DISPLAY set, X11 is the one choice left. The hint then counts as chosen, so
    // NoDisplayDriver returns empty from here on.
    if (!Set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    return {};
}

std::string NoDisplayDriver(const char* driver) {
    if (Chosen("SDL_VIDEODRIVER", SDL_HINT_VIDEODRIVER) || !driver) return {};
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return {};
    return "no display (SDL found none and fell back to its " + std::string(name) +
           " driver); run with --headless SCRIPT to play without a window";
}

void AvoidAudioDriversWithoutDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (Chosen("SDL_AUDIODRIVER", SDL_HINT_AUDIODRIVER)) return;
    std::error_code ec;
    // The error code overload does not throw; a failed lookup counts as no sound card.
    if (std::filesystem::exists("/dev/snd", ec)) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        // With "pulseaudio", "alsa" and "dummy" built in, the hint becomes "pulseaudio".
        const std::string_view name = SDL_GetAudioDriver(i);
        // sndio reaches the card through ALSA on Linux, and prints the same.
        if (name == "alsa" || name == "sndio" || name == "disk" || name == "dummy") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    // Nothing left: no driver at all, which SDL reports as no device.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.empty() ? "none" : drivers.c_str());
#endif
}

std::string NoSoundDeviceReason(const char* sdlError) {
    std::string reason = sdlError && *sdlError ? sdlError : "no audio driver started";
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    // The hint is left out on purpose: AvoidAudioDriversWithoutDevice sets it itself, and it would
    // pass for the user's choice.
    if (!Chosen("SDL_AUDIODRIVER", nullptr) && !std::filesystem::exists("/dev/snd", ec))
        reason = "no sound card (/dev/snd) and no sound server; last tried: " + reason;
#endif
    return reason;
}

}  // namespace engine
