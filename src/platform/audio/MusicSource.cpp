/*
 * Plays one clip at a time on a channel reserved for as long as the object lives. Play, SetClip
 * and the destructor stop the current voice first; volume and mute are kept here, so a new voice
 * starts at the right level and a sounding one is updated.
 */
#include "platform/audio/MusicSource.h"

#include <utility>

#include "platform/Math.h"
#include "platform/audio/AudioClip.h"

namespace engine {

MusicSource::MusicSource(AudioBackend& backend)
    : backend_(backend), channel_(backend.ReserveChannel(ChannelUse::kMusic)) {}

MusicSource::~MusicSource() {
    Stop();
    backend_.ReleaseChannel(channel_);
}

void MusicSource::SetClip(std::shared_ptr<AudioClip> clip) {
    Stop();
    clip_ = std::move(clip);
}

void MusicSource::Play() {
    Stop();
    if (clip_ != nullptr) voice_ = backend_.Play(*clip_, channel_, loop_, EffectiveVolume());
}

void MusicSource::Stop() {
    backend_.Stop(voice_);
    // Forgets the handle, so later pause, volume and state calls no longer name the stopped voice.
    voice_ = {};
}

void MusicSource::Pause() {
    backend_.SetPaused(voice_, true);
}

void MusicSource::UnPause() {
    backend_.SetPaused(voice_, false);
}

bool MusicSource::IsPlaying() const {
    return backend_.State(voice_) == VoiceState::kPlaying;
}

void MusicSource::SetVolume(float volume) {
    volume_ = mathf::Clamp01(volume);
    ApplyVolume();
}

void MusicSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

void MusicSource::ApplyVolume() {
    backend_.SetVolume(voice_, EffectiveVolume());
}

}  // namespace engine
