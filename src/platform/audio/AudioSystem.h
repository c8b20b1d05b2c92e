#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;
class AudioClip;
class EffectSource;
class MusicSource;
class RecordingAudioBackend;

// Owns the backend that every source it creates talks to. Sources and clips must be released before it.
class AudioSystem {
  public:
    // Real sound through SDL2_mixer; silent if there is no device. With alsoRecord, what is heard is
    // recorded as well, and the sources see the recorder's voices, so the game hears as a headless run does.
    static std::unique_ptr<AudioSystem> CreateMixer(bool alsoRecord = false);
    // Headless: plays nothing and records what would be heard, on the clock given to Update().
    static std::unique_ptr<AudioSystem> CreateRecording();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Loads a clip in the form this backend plays; nullptr when the file can't be read.
    std::shared_ptr<AudioClip> LoadClip(const std::string& filePath) const;
    std::unique_ptr<MusicSource> CreateMusicSource();
    std::unique_ptr<EffectSource> CreateEffectSource();

    // Once per frame with unscaled time, so sounds end on time while the game runs slow or fast.
    void Update(double realDeltaSeconds);
    // Application pause; a source paused on its own stays paused after ResumeAll().
    void PauseAll();
    void ResumeAll();

    // What was heard is only known while recording; a live mixer reports no effects and no music.
    bool IsRecording() const { return recorder_ != nullptr; }
    // Names of one-shots and loops started since the last call, in order; muted ones included.
    std::vector<std::string> TakeRecordedEffects();
    // The track audible now: nullopt when none was started, or it was stopped, paused or has ended.
    std::optional<std::string> CurrentMusic() const;

  private:
    AudioSystem(std::unique_ptr<AudioBackend> backend, RecordingAudioBackend* recorder);

    std::unique_ptr<AudioBackend> backend_;
    RecordingAudioBackend* recorder_;  // the backend itself when recording, else null
};

}  // namespace engine
