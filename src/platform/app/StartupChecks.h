#pragma once

#include <string>

namespace engine {

// What the window backend checks before it starts SDL's video and audio, so that a machine without a
// display or a sound card gets one line that says so instead of the libraries' own chatter.

// Why no window can open here, judged before SDL looks: on a Linux desktop with neither DISPLAY nor
// WAYLAND_DISPLAY set (looking would print the Wayland library's XDG_RUNTIME_DIR complaint and then fall
// back to an invisible offscreen window). Empty when a window may open, or when SDL_VIDEODRIVER chooses
// the driver. With only DISPLAY set it keeps SDL to X11, so a failed X connection isn't followed by a
// Wayland attempt and its complaint.
std::string MissingDisplay();
// After SDL's video started: why its driver is no display (the offscreen or dummy driver SDL falls back
// to), unless SDL_VIDEODRIVER asked for it. Empty for a real display.
std::string NoDisplayDriver(const char* driver);
// Before SDL's audio starts: on Linux without /dev/snd, ALSA has no card to open and would print a
// screenful of errors trying, so the audio drivers are SDL's own list without ALSA and sndio (which goes
// through ALSA), and without the file and silent ones, which are never chosen unasked. A sound server
// (PulseAudio, PipeWire) is still tried. Nothing when SDL_AUDIODRIVER chooses the driver.
void AvoidAudioDriversWithoutDevice();
// Why no sound device opened, for the one line that says so: SDL's error names only the last driver
// tried, which says little once ALSA was left out.
std::string NoSoundDeviceReason(const char* sdlError);

}  // namespace engine
