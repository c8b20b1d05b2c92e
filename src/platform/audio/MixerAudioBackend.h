#pragma once

#include <array>
#include <cstdint>

struct _Mix_Music;

#include "platform/audio/AudioBackend.h"

namespace engine {

// Sound through SDL2_mixer. The first channels belong to sources (music, effect loops) one each; the rest
// are shared by one-shots. Without a usable device it stays silent and every voice reads as stopped.
// The first channel reserved for music streams its clips from their files through SDL_mixer's one music
// stream, so a track is never held decoded (a minute of music would be 10 MB); other channels play clips
// decoded on their first play. Open one at a time: SDL_mixer's device and channels are process-wide.
class MixerAudioBackend final : public AudioBackend {
  public:
    static constexpr int kChannelCount = 32;
    static constexpr int kReservedChannelCount = 8;

    MixerAudioBackend();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    bool IsOpen() const { return open_; }

    bool DecodesClips() const override { return open_; }
    int ReserveChannel(ChannelUse use) override;
    void ReleaseChannel(int channel) override;
    Voice Play(const AudioClip& clip, int channel, bool loop, float volume) override;
    void Stop(Voice voice) override;
    void SetPaused(Voice voice, bool paused) override;
    void SetVolume(Voice voice, float volume) override;
    VoiceState State(Voice voice) const override;
    void SetAllPaused(bool paused) override;
    void Advance(double) override {}

  private:
    struct Channel {
        std::uint64_t serial = 0;  // of the last voice started on it
        bool paused = false;
        bool reserved = false;
    };

    bool Owns(Voice voice) const;
    int FreePoolChannel() const;
    void ApplyPause(int channel) const;
    bool Streams(int channel) const { return channel == streamChannel_ && stream_ != nullptr; }
    // Starts the clip's file on the music stream; false when the file does not open as music.
    bool PlayStream(const AudioClip& clip, bool loop, float volume);
    void CloseStream();

    bool sdlAudio_ = false;
    bool open_ = false;
    bool allPaused_ = false;
    std::uint64_t lastSerial_ = 0;
    std::array<Channel, kChannelCount> channels_{};
    int streamChannel_ = kPoolChannel;  // the reserved channel whose clips stream
    _Mix_Music* stream_ = nullptr;      // what plays on it, while it plays
};

}  // namespace engine
