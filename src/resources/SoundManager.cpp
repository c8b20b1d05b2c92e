/*
 * Forwards play, pause and stop requests to one SoundPlayer, reading the music and effects
 * switches from the application controller at the moment of the call. Requests find their player
 * through player() and do nothing when there is none; the two queries then answer false.
 */
#include "resources/SoundManager.h"

#include "game/GameController.h"

namespace pimoly {

namespace {

// Without an application controller (tools, tests of the sound alone) both switches read as on.
bool MusicOn() {
    const GameController* gc = GameController::instance();
    return gc == nullptr || gc->isBGMSound;
}

bool EffectsOn() {
    const GameController* gc = GameController::instance();
    return gc == nullptr || gc->isEffectSound;
}

}  // namespace

void SoundManager::Awake() {
    if (m_Instance) return;  // a later copy never takes over from the first
    m_Instance = this;
    world().DontDestroyOnLoad(&gameObject());
}

// Looked up on each call and never stored, so a sound_player assigned later takes effect with the
// next request.
SoundPlayer* SoundManager::player() const {
    if (SoundPlayer* set = sound_player.get()) return set;
    return gameObject().GetComponentInChildren<SoundPlayer>(true);
}

void SoundManager::PlaySound(SoundPlayer::Sound sound) {
    SoundPlayer* p = player();
    if (p && EffectsOn()) p->PlaySound(sound);
}

void SoundManager::PlaySound(SoundPlayer::Sound sound, bool isloop) {
    // A looping request made while effects are off is dropped, so switching them on later does not
    // start it.
    SoundPlayer* p = player();
    if (p && EffectsOn()) p->PlaySound(sound, isloop);
}

void SoundManager::PlayBTNSound() {
    PlaySound(SoundPlayer::Sound::UI_BTN_COMMON);
}

void SoundManager::PlayBGMSound(SoundPlayer::BGM bgm, bool isloop) {
    SoundPlayer* p = player();
    if (p && MusicOn()) p->PlayBgm(bgm, isloop);
}

void SoundManager::Pause() {
    SoundPlayer* p = player();
    // The two channels are independent: with music off and effects on, only the effect channel is
    // paused and the music channel is left as it is.
    if (!p) return;
    if (MusicOn()) p->PauseBgm();
    if (EffectsOn()) p->PauseSound();
}

void SoundManager::Resume() {
    SoundPlayer* p = player();
    if (!p) return;
    if (MusicOn()) p->ResumeBgm();
    if (EffectsOn()) p->ResumeSound();
}

void SoundManager::StopSound() {
    if (SoundPlayer* p = player()) p->StopSound();
}

void SoundManager::StopBGM() {
    if (SoundPlayer* p = player()) p->StopBgm();
}

bool SoundManager::IsSound() const {
    const SoundPlayer* p = player();
    return p && p->IsSound();
}

bool SoundManager::IsBGM() const {
    const SoundPlayer* p = player();
    return p && p->IsBGM();
}

}  // namespace pimoly
