#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace engine {

// Plays nothing and remembers what would be heard. A one-shot plays for its clip's duration of advanced,
// unpaused time; a loop plays until stopped. No threads and no wall clock, so runs are repeatable.
class RecordingAudioBackend final : public AudioBackend {
  public:
    struct RecordedVoice {
        std::string clip;
        ChannelUse use;
        bool loop;
        float volume;
        VoiceState state;
    };

    bool DecodesClips() const override { return false; }
    int ReserveChannel(ChannelUse use) override;
    void ReleaseChannel(int channel) override;
    Voice Play(const AudioClip& clip, int channel, bool loop, float volume) override;
    void Stop(Voice voice) override;
    void SetPaused(Voice voice, bool paused) override;
    void SetVolume(Voice voice, float volume) override;
    VoiceState State(Voice voice) const override;
    void SetAllPaused(bool paused) override { allPaused_ = paused; }
    void Advance(double realSeconds) override;

    // Names of the effects (one-shots and loops) started since the last call, in order.
    std::vector<std::string> TakeStartedEffects();
    // The most recently started music that is audible now.
    std::optional<std::string> CurrentMusic() const;
    // Every sound not yet ended or stopped, oldest first.
    std::vector<RecordedVoice> Voices() const;

    RecordingAudioBackend();

  private:
    // Plain values, so that starting a sound in a run's steady frames allocates nothing: a clip's name is
    // kept once, and entries refer to it by number.
    struct Entry {
        std::uint64_t serial;
        std::uint32_t name;
        ChannelUse use;
        int channel;
        bool loop;
        float volume;
        double remainingSeconds;
        bool paused = false;
    };

    std::uint32_t NameOf(const std::string& clip);
    Entry* Find(Voice voice);
    const Entry* Find(Voice voice) const;
    VoiceState StateOf(const Entry& entry) const;

    std::vector<ChannelUse> channels_;  // by reserved channel number
    std::vector<Entry> live_;           // by serial, so in start order
    std::uint64_t lastSerial_ = 0;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> startedEffects_;
    bool allPaused_ = false;
};

}  // namespace engine
