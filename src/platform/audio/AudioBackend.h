#pragma once

#include <cstdint>

namespace engine {

class AudioClip;

// What a source reserves a channel for; the recording backend reports music and effects apart.
enum class ChannelUse { kMusic, kEffects };

// Passed as the channel to Play() for a one-shot on any free shared channel.
inline constexpr int kPoolChannel = -1;

// One started sound. Channels are reused once their sound ends, so the serial tells whether the sound on
// a channel is still this one.
struct Voice {
    int channel = kPoolChannel;
    std::uint64_t serial = 0;  // 0: nothing was started
};

enum class VoiceState { kStopped, kPlaying, kPaused };

// Where sources send their sounds: a real mixer, or a recorder for headless runs and tests.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Whether clips need mixer data to be heard (LoadAudioClip's decodeForMixer).
    virtual bool DecodesClips() const = 0;

    // A channel of a source's own, for music or an effect loop; kPoolChannel when none is left.
    virtual int ReserveChannel(ChannelUse use) = 0;
    // Stops what the channel plays and gives it back.
    virtual void ReleaseChannel(int channel) = 0;

    // Starts clip from its beginning on a reserved channel, replacing what it played, or with
    // kPoolChannel on a shared one so that one-shots overlap. The voice is empty if nothing started.
    virtual Voice Play(const AudioClip& clip, int channel, bool loop, float volume) = 0;
    virtual void Stop(Voice voice) = 0;
    virtual void SetPaused(Voice voice, bool paused) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    // kPaused covers both a voice's own pause and SetAllPaused.
    virtual VoiceState State(Voice voice) const = 0;

    // Application pause: holds every voice, including ones started meanwhile, and keeps each voice's
    // own pause as it was.
    virtual void SetAllPaused(bool paused) = 0;

    // Moves the clock on; a real mixer keeps real time by itself.
    virtual void Advance(double realSeconds) = 0;
};

}  // namespace engine
