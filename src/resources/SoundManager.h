#pragma once

#include "platform/Instance.h"
#include "resources/SoundPlayer.h"

namespace pimoly {

// Everything the game plays goes through here, so the player's music and effects switches hold
// everywhere. Lives on the kept manager object; the first instance stays in charge across scene loads.
class SoundManager : public engine::Component {
  public:
    static SoundManager* instance() { return engine::RegisteredOrNamed(m_Instance, "ManagerModules"); }

    void Awake() override;

    // Effects switch. Switched off, nothing starts and nothing is kept for later.
    void PlaySound(SoundPlayer::Sound sound);
    void PlaySound(SoundPlayer::Sound sound, bool isloop);
    void PlayBTNSound();
    // Music switch.
    void PlayBGMSound(SoundPlayer::BGM bgm, bool isloop);
    // Each channel follows its own switch.
    void Pause();
    void Resume();
    // Stopping ignores the switches.
    void StopSound();
    void StopBGM();
    bool IsSound() const;
    bool IsBGM() const;

    // Set in the scene; when unset, the player on this object or below it.
    engine::Ref<SoundPlayer> sound_player;

  private:
    SoundPlayer* player() const;

    static inline engine::Ref<SoundManager> m_Instance;
};

}  // namespace pimoly
