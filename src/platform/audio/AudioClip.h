#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// A loaded sound. The duration is known even without a mixer, so the headless game can still tell how
// long a sound plays; the mixer data is only there when the clip was decoded for an open mixer.
class AudioClip {
  public:
    // Takes ownership of chunk (may be null).
    AudioClip(std::string name, double durationSeconds, Mix_Chunk* chunk = nullptr);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    double durationSeconds() const { return durationSeconds_; }
    Mix_Chunk* chunk() const { return chunk_; }

  private:
    std::string name_;
    double durationSeconds_;
    Mix_Chunk* chunk_;
};

// Loads a WAV file (or, with an open mixer, OGG). The name is the file stem. With decodeForMixer and an
// open mixer the clip carries mixer data; otherwise only the WAV header and length are read. Returns
// nullptr for a missing or unreadable file.
std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath, bool decodeForMixer);

}  // namespace engine
