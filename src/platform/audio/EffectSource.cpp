/*
 * Plays sounds by handing clips to the backend and keeping each returned voice next to a shared
 * hold on its clip. One-shots collect in a list, while the loop has a single slot and a reserved
 * channel. Volume, mute and pause changes go out again to everything still held. An ended one-shot
 * stays listed until the next PlayOneShot or StopAll, so the other methods may pass stopped voices
 * to the backend.
 */
#include "platform/audio/EffectSource.h"

#include <algorithm>
#include <utility>

#include "platform/Math.h"
#include "platform/audio/AudioClip.h"

namespace engine {

template <typename F>
void EffectSource::ForEachSound(F&& f) {
    for (const Sound& sound : oneShots_) f(sound);
    // Visited even when no loop is set, with the default voice.
    f(loop_);
}

EffectSource::EffectSource(AudioBackend& backend)
    : backend_(backend), loopChannel_(backend.ReserveChannel(ChannelUse::kEffects)) {
    // More than a run ever has playing at once, so a sound started in a run does not grow the list.
    oneShots_.reserve(16);
}

EffectSource::~EffectSource() {
    // Sounds are stopped while the loop's channel is still reserved for this source.
    StopAll();
    backend_.ReleaseChannel(loopChannel_);
}

void EffectSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (clip == nullptr) return;
    // Only stopped one-shots go, and with them their hold on the clip; paused ones stay so that
    // UnPause can reach them.
    std::erase_if(oneShots_,
                  [this](const Sound& s) { return backend_.State(s.voice) == VoiceState::kStopped; });
    // A negative scale counts as 0. A scale above 1 is kept, and VolumeOf caps the product: scale
    // 2 gives 0.8 at volume 0.4, but 1 at volume 0.8.
    Sound sound{{}, clip, std::max(volumeScale, 0.0f)};
    sound.voice = backend_.Play(*clip, kPoolChannel, false, VolumeOf(sound));
    oneShots_.push_back(std::move(sound));
}

void EffectSource::PlayLoop(const std::shared_ptr<AudioClip>& clip) {
    if (clip == nullptr) return;
    // The same clip still playing or paused is only unpaused and keeps its place; once its voice
    // has stopped, it starts again below.
    if (clip == loop_.clip && backend_.State(loop_.voice) != VoiceState::kStopped) {
        backend_.SetPaused(loop_.voice, false);
        return;
    }
    StopLoop();
    loop_ = {{}, clip, 1.0f};
    loop_.voice = backend_.Play(*clip, loopChannel_, true, VolumeOf(loop_));
}

void EffectSource::StopLoop() {
    backend_.Stop(loop_.voice);
    loop_ = {};
}

void EffectSource::StopAll() {
    for (const Sound& sound : oneShots_) backend_.Stop(sound.voice);
    oneShots_.clear();
    StopLoop();
}

void EffectSource::Pause() {
    ForEachSound([this](const Sound& s) { backend_.SetPaused(s.voice, true); });
}

void EffectSource::UnPause() {
    ForEachSound([this](const Sound& s) { backend_.SetPaused(s.voice, false); });
}

bool EffectSource::IsPlaying() const {
    return Audible(loop_) ||
           std::any_of(oneShots_.begin(), oneShots_.end(), [this](const Sound& s) { return Audible(s); });
}

void EffectSource::SetVolume(float volume) {
    volume_ = mathf::Clamp01(volume);
    ForEachSound([this](const Sound& s) { backend_.SetVolume(s.voice, VolumeOf(s)); });
}

void EffectSource::SetMute(bool mute) {
    mute_ = mute;
    ForEachSound([this](const Sound& s) { backend_.SetVolume(s.voice, VolumeOf(s)); });
}

}  // namespace engine
