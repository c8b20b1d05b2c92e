#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"

namespace engine {

class AudioClip;

// One music track on a channel of its own. Muting only silences it: the track keeps its place, so
// unmuting picks up where the music is by then. Must not outlive the AudioSystem that made it.
class MusicSource {
  public:
    explicit MusicSource(AudioBackend& backend);
    ~MusicSource();  // stops the track
    MusicSource(const MusicSource&) = delete;
    MusicSource& operator=(const MusicSource&) = delete;

    // Changing the clip stops the old one; Play() starts the new one.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Loops by default; a change takes effect at the next Play().
    void SetLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }

    // Starts the clip from the beginning, replacing what played.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // False while paused and once a non-looping track has ended.
    bool IsPlaying() const;

    void SetVolume(float volume);  // clamped to 0..1
    float volume() const { return volume_; }
    void SetMute(bool mute);
    bool mute() const { return mute_; }

  private:
    void ApplyVolume();
    float EffectiveVolume() const { return mute_ ? 0.0f : volume_; }

    AudioBackend& backend_;
    int channel_;
    std::shared_ptr<AudioClip> clip_;
    bool loop_ = true;
    float volume_ = 1.0f;
    bool mute_ = false;
    Voice voice_;
};

}  // namespace engine
