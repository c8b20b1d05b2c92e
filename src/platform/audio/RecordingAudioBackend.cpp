#include "platform/audio/RecordingAudioBackend.h"

#include <iterator>
#include <utility>

#include "platform/audio/AudioClip.h"

namespace engine {

int RecordingAudioBackend::ReserveChannel(ChannelUse use) {
    channels_.push_back(use);
    return static_cast<int>(channels_.size()) - 1;
}

void RecordingAudioBackend::ReleaseChannel(int channel) {
    if (channel == kPoolChannel) return;  // the pool is nobody's to release
    std::erase_if(live_, [channel](const auto& item) { return item.second.channel == channel; });
}

Voice RecordingAudioBackend::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    const bool reserved = channel >= 0 && channel < static_cast<int>(channels_.size());
    if (reserved) ReleaseChannel(channel);
    const ChannelUse use = reserved ? channels_[static_cast<std::size_t>(channel)] : ChannelUse::kEffects;
    const int at = reserved ? channel : kPoolChannel;

    live_.emplace(++lastSerial_, Entry{clip.name(), use, at, loop, volume, clip.durationSeconds()});
    if (use == ChannelUse::kEffects) startedEffects_.push_back(clip.name());
    return {at, lastSerial_};
}

void RecordingAudioBackend::Stop(Voice voice) {
    live_.erase(voice.serial);
}

void RecordingAudioBackend::SetPaused(Voice voice, bool paused) {
    if (Entry* entry = Find(voice)) entry->paused = paused;
}

void RecordingAudioBackend::SetVolume(Voice voice, float volume) {
    if (Entry* entry = Find(voice)) entry->volume = volume;
}

VoiceState RecordingAudioBackend::State(Voice voice) const {
    const Entry* entry = Find(voice);
    return entry != nullptr ? StateOf(*entry) : VoiceState::kStopped;
}

void RecordingAudioBackend::Advance(double realSeconds) {
    if (allPaused_ || realSeconds <= 0) return;
    for (auto it = live_.begin(); it != live_.end();) {
        Entry& entry = it->second;
        const bool ticking = !entry.paused && !entry.loop;
        if (ticking) entry.remainingSeconds -= realSeconds;
        it = ticking && entry.remainingSeconds <= 0 ? live_.erase(it) : std::next(it);
    }
}

std::vector<std::string> RecordingAudioBackend::TakeStartedEffects() {
    return std::exchange(startedEffects_, {});
}

std::optional<std::string> RecordingAudioBackend::CurrentMusic() const {
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        const Entry& entry = it->second;
        if (entry.use == ChannelUse::kMusic && StateOf(entry) == VoiceState::kPlaying) return entry.clip;
    }
    return std::nullopt;
}

std::vector<RecordingAudioBackend::RecordedVoice> RecordingAudioBackend::Voices() const {
    std::vector<RecordedVoice> voices;
    for (const auto& [serial, entry] : live_) {
        voices.push_back({entry.clip, entry.use, entry.loop, entry.volume, StateOf(entry)});
    }
    return voices;
}

RecordingAudioBackend::Entry* RecordingAudioBackend::Find(Voice voice) {
    auto it = live_.find(voice.serial);
    return it != live_.end() ? &it->second : nullptr;
}

const RecordingAudioBackend::Entry* RecordingAudioBackend::Find(Voice voice) const {
    auto it = live_.find(voice.serial);
    return it != live_.end() ? &it->second : nullptr;
}

VoiceState RecordingAudioBackend::StateOf(const Entry& entry) const {
    return entry.paused || allPaused_ ? VoiceState::kPaused : VoiceState::kPlaying;
}

}  // namespace engine
