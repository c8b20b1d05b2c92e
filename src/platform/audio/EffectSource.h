#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/audio/AudioBackend.h"

namespace engine {

class AudioClip;

// Sound effects: any number of overlapping one-shots plus one loop on a channel of its own. Muting only
// silences: sounds still start and end on time, so unmuting mid-loop is heard at the right point and a
// muted game behaves exactly like an audible one. Must not outlive the AudioSystem that made it.
class EffectSource {
  public:
    explicit EffectSource(AudioBackend& backend);
    ~EffectSource();  // stops everything it plays
    EffectSource(const EffectSource&) = delete;
    EffectSource& operator=(const EffectSource&) = delete;

    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    // Replaces the loop with clip from its start; the clip already looping just keeps going.
    void PlayLoop(const std::shared_ptr<AudioClip>& clip);
    void StopLoop();
    void StopAll();
    // Holds and releases everything this source plays; sounds started while paused are heard.
    void Pause();
    void UnPause();
    // Whether any one-shot or the loop is audible.
    bool IsPlaying() const;

    void SetVolume(float volume);  // clamped to 0..1, applies to sounds already playing too
    float volume() const { return volume_; }
    void SetMute(bool mute);
    bool mute() const { return mute_; }

  private:
    // Holds the clip so its data outlives the sound, even if the caller lets go of it.
    struct Sound {
        Voice voice;
        std::shared_ptr<AudioClip> clip;
        float scale = 1.0f;
    };

    template <typename F>
    void ForEachSound(F&& f);
    float VolumeOf(const Sound& sound) const { return mute_ ? 0.0f : mathf::Clamp01(volume_ * sound.scale); }
    bool Audible(const Sound& sound) const { return backend_.State(sound.voice) == VoiceState::kPlaying; }

    AudioBackend& backend_;
    int loopChannel_;
    std::vector<Sound> oneShots_;
    Sound loop_;
    float volume_ = 1.0f;
    bool mute_ = false;
};

}  // namespace engine
