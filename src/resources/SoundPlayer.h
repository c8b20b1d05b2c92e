#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "core/SoundIds.h"
#include "platform/Object.h"

namespace engine {
class AudioClip;
class EffectSource;
class MusicSource;
}  // namespace engine

namespace pimoly {

// The two audio channels and the clips they play. An id's clip is the slot at the id's value, so the
// slots follow the order of the enumerations. No switches here: SoundManager decides what may sound.
class SoundPlayer : public engine::Component {
  public:
#define PIMOLY_SOUND_ENUMERATOR(name) name,
#define PIMOLY_SOUND_COUNT(name) +1
    enum class Sound { PIMOLY_SOUND_IDS(PIMOLY_SOUND_ENUMERATOR) };
    enum class BGM { PIMOLY_BGM_IDS(PIMOLY_SOUND_ENUMERATOR) };
    static constexpr std::size_t kSoundCount = 0 PIMOLY_SOUND_IDS(PIMOLY_SOUND_COUNT);
    static constexpr std::size_t kBgmCount = 0 PIMOLY_BGM_IDS(PIMOLY_SOUND_COUNT);
#undef PIMOLY_SOUND_COUNT
#undef PIMOLY_SOUND_ENUMERATOR

    SoundPlayer();
    ~SoundPlayer() override;

    // Opens both channels and fills every empty slot with "sound/<name in lower case>.wav"; a file
    // that is missing leaves its slot empty, and an empty slot plays nothing.
    void Awake() override;

    // Once on the effect channel, over whatever it already plays.
    void PlaySound(Sound sound);
    // With isloop the clip becomes the channel's one loop, from its start, replacing the previous loop.
    void PlaySound(Sound sound, bool isloop);
    // Replaces the track and plays it from its start.
    void PlayBgm(BGM bgm, bool isloop);
    void PauseBgm();
    void ResumeBgm();
    void PauseSound();
    void ResumeSound();
    // The loop and every one-shot still sounding.
    void StopSound();
    void StopBgm();
    bool IsSound() const;
    bool IsBGM() const;

    // Scene data may fill slots before Awake; Awake loads only the empty ones.
    std::array<std::shared_ptr<engine::AudioClip>, kSoundCount> m_audioClips;
    std::array<std::shared_ptr<engine::AudioClip>, kBgmCount> m_bgmClips;

  private:
    std::unique_ptr<engine::EffectSource> m_audioSource;
    std::unique_ptr<engine::MusicSource> m_bgmSource;
};

// The enumeration names exactly as declared; empty for a number that is not a value.
std::string_view ToString(SoundPlayer::Sound sound);
std::string_view ToString(SoundPlayer::BGM bgm);

}  // namespace pimoly
