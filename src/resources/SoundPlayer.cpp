#include "resources/SoundPlayer.h"

#include <string>

#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EffectSource.h"
#include "platform/audio/MusicSource.h"

namespace pimoly {

namespace {

// Turns each listed id into its own spelling as text. The enumerators are made from the same
// lists, so names, values and clip slots stay in step when an id is added or moved.
#define PIMOLY_SOUND_NAME(name) #name,
constexpr std::array<std::string_view, SoundPlayer::kSoundCount> kSoundNames = {
    PIMOLY_SOUND_IDS(PIMOLY_SOUND_NAME)};
constexpr std::array<std::string_view, SoundPlayer::kBgmCount> kBgmNames = {
    PIMOLY_BGM_IDS(PIMOLY_SOUND_NAME)};
#undef PIMOLY_SOUND_NAME

template <std::size_t N>
std::string_view NameAt(const std::array<std::string_view, N>& names, int value) {
    // The negative case is tested before the cast to an unsigned index; with N at 3, both -1 and 3
    // give the empty name.
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)]
                                                             : std::string_view{};
}

// The slot of an id, or null for a number outside the enumeration.
template <std::size_t N>
const std::shared_ptr<engine::AudioClip>& SlotAt(
    const std::array<std::shared_ptr<engine::AudioClip>, N>& slots, int value) {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::shared_ptr<engine::AudioClip> none;
    return value >= 0 && static_cast<std::size_t>(value) < N ? slots[static_cast<std::size_t>(value)] : none;
}

// The generated clips are named by the enumeration in lower case ("ui_btn_common.wav"). A build that packs a
// clip as Ogg Vorbis instead (the web build, to shorten its download) has "ui_btn_common.ogg".
std::shared_ptr<engine::AudioClip> LoadNamed(const engine::AudioSystem& audio, std::string_view name) {
    std::string file(name);
    for (char& c : file) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string path = engine::Paths::FindAsset("sound/" + file + ".ogg");
    if (path.empty()) path = engine::Paths::FindAsset("sound/" + file + ".wav");
    return path.empty() ? nullptr : audio.LoadClip(path);
}

// N is deduced from both arrays, so a slot array paired with a name list of another length does
// not compile.
template <std::size_t N>
void FillEmpty(std::array<std::shared_ptr<engine::AudioClip>, N>& slots,
               const std::array<std::string_view, N>& names, const engine::AudioSystem& audio) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!slots[i]) slots[i] = LoadNamed(audio, names[i]);
    }
}

}  // namespace

std::string_view ToString(SoundPlayer::Sound sound) {
    return NameAt(kSoundNames, static_cast<int>(sound));
}

std::string_view ToString(SoundPlayer::BGM bgm) {
    return NameAt(kBgmNames, static_cast<int>(bgm));
}

// Defined here because the unique_ptr members need the complete source types, which the header
// only declares.
SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Awake() {
    engine::AudioSystem* audio = engine::Services::audio();
    if (audio == nullptr) return;  // no audio at all: every operation stays silent
    // Existing channels and filled slots are kept, so running this again only tries the gaps.
    if (!m_audioSource) m_audioSource = audio->CreateEffectSource();
    if (!m_bgmSource) m_bgmSource = audio->CreateMusicSource();
    FillEmpty(m_audioClips, kSoundNames, *audio);
    FillEmpty(m_bgmClips, kBgmNames, *audio);
}

void SoundPlayer::PlaySound(Sound sound) {
    if (m_audioSource) m_audioSource->PlayOneShot(SlotAt(m_audioClips, static_cast<int>(sound)));
}

void SoundPlayer::PlaySound(Sound sound, bool isloop) {
    if (!isloop) {
        PlaySound(sound);
        return;
    }
    if (!m_audioSource) return;
    // The source would let the same clip keep looping; a request to loop always starts from the top.
    // An empty slot still replaces the old loop, with silence.
    m_audioSource->StopLoop();
    m_audioSource->PlayLoop(SlotAt(m_audioClips, static_cast<int>(sound)));
}

void SoundPlayer::PlayBgm(BGM bgm, bool isloop) {
    if (!m_bgmSource) return;
    // The old track stops before the loop flag and the clip change, so an empty slot still ends
    // the previous music.
    if (m_bgmSource->IsPlaying()) m_bgmSource->Stop();
    m_bgmSource->SetLoop(isloop);
    m_bgmSource->SetClip(SlotAt(m_bgmClips, static_cast<int>(bgm)));
    m_bgmSource->Play();
}

void SoundPlayer::PauseBgm() {
    if (m_bgmSource) m_bgmSource->Pause();
}

void SoundPlayer::ResumeBgm() {
    if (m_bgmSource) m_bgmSource->UnPause();
}

void SoundPlayer::PauseSound() {
    if (m_audioSource) m_audioSource->Pause();
}

void SoundPlayer::ResumeSound() {
    if (m_audioSource) m_audioSource->UnPause();
}

void SoundPlayer::StopSound() {
    if (m_audioSource) m_audioSource->StopAll();
}

void SoundPlayer::StopBgm() {
    if (m_bgmSource) m_bgmSource->Stop();
}

bool SoundPlayer::IsSound() const {
    return m_audioSource && m_audioSource->IsPlaying();
}

bool SoundPlayer::IsBGM() const {
    return m_bgmSource && m_bgmSource->IsPlaying();
}

}  // namespace pimoly
