#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// A loaded sound. The duration is known without decoding, so the headless game can tell how long a sound
// plays and start-up reads no samples; a clip from a file decodes its mixer data the first time a mixer
// plays it, and a music source may stream the file instead.
class AudioClip {
  public:
    // Takes ownership of chunk (may be null).
    AudioClip(std::string name, double durationSeconds, Mix_Chunk* chunk = nullptr);
    // Decoded from filePath on first use.
    struct FromFile {
        std::string path;
    };
    AudioClip(std::string name, double durationSeconds, FromFile file);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    double durationSeconds() const { return durationSeconds_; }
    // Empty for a clip made from mixer data.
    const std::string& filePath() const { return filePath_; }

    // The mixer data, decoded from the file on the first call while a mixer is open (main thread only);
    // null without a mixer, or when the file no longer decodes (then it is not tried again).
    Mix_Chunk* chunk() const;
    bool decoded() const { return chunk_ != nullptr; }

  private:
    std::string name_;
    double durationSeconds_;
    std::string filePath_;
    mutable Mix_Chunk* chunk_;
    mutable bool decodeFailed_ = false;
};

// Loads a clip from a file. A PCM WAV file is only measured from its header; its samples are decoded when
// a mixer first plays it. Other files (OGG) need an open mixer and decodeForMixer, and are decoded at once
// to learn their length. Returns nullptr for a missing or unreadable file.
std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath, bool decodeForMixer);

}  // namespace engine
