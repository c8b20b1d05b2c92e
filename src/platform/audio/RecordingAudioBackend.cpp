/*
 * Keeps a list of sounding entries in place of an audio device and lets advanced time run them
 * out. Play appends an entry and returns its serial in a Voice; the other voice calls look the
 * entry up by that serial, so the list must stay in serial order. A handle whose entry has ended
 * finds nothing, and the call then does nothing or reports a stopped voice.
 */
#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <utility>

#include "platform/audio/AudioClip.h"

namespace engine {

namespace {
// Room for what a run has playing at once and starts between two reads, so neither grows in a run.
constexpr std::size_t kVoiceRoom = 64;
constexpr std::size_t kStartedRoom = 1024;
}  // namespace

RecordingAudioBackend::RecordingAudioBackend() {
    live_.reserve(kVoiceRoom);
    startedEffects_.reserve(kStartedRoom);
}

std::uint32_t RecordingAudioBackend::NameOf(const std::string& clip) {
    // An index handed out stays valid because names are only appended, never removed.
    const auto it = std::find(names_.begin(), names_.end(), clip);
    if (it != names_.end()) return static_cast<std::uint32_t>(it - names_.begin());
    names_.push_back(clip);
    return static_cast<std::uint32_t>(names_.size() - 1);
}

int RecordingAudioBackend::ReserveChannel(ChannelUse use) {
    channels_.push_back(use);
    return static_cast<int>(channels_.size()) - 1;
}

void RecordingAudioBackend::ReleaseChannel(int channel) {
    if (channel == kPoolChannel) return;  // the pool is nobody's to release
    // Only the sounds go; the channel's number and use stay in channels_, which is why Play can
    // call this to empty a channel it is about to fill.
    std::erase_if(live_, [channel](const Entry& entry) { return entry.channel == channel; });
}

Voice RecordingAudioBackend::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    // A number that was never reserved falls back to the pool and counts as an effect.
    const bool reserved = channel >= 0 && channel < static_cast<int>(channels_.size());
    // A reserved channel holds one voice, so a new one replaces the old; pool voices pile up side
    // by side.
    if (reserved) ReleaseChannel(channel);
    const ChannelUse use = reserved ? channels_[static_cast<std::size_t>(channel)] : ChannelUse::kEffects;
    const int at = reserved ? channel : kPoolChannel;

    const std::uint32_t name = NameOf(clip.name());
    // The first serial is 1, so 0 never matches an entry.
    live_.push_back(Entry{++lastSerial_, name, use, at, loop, volume, clip.durationSeconds()});
    if (use == ChannelUse::kEffects) startedEffects_.push_back(name);
    return {at, lastSerial_};
}

void RecordingAudioBackend::Stop(Voice voice) {
    // Erased by shifting the rest down: swapping in the last entry would break the order Find
    // searches by.
    if (Entry* entry = Find(voice)) live_.erase(live_.begin() + (entry - live_.data()));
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
    std::erase_if(live_, [realSeconds](Entry& entry) {
        // Loops and paused sounds lose no time. A one-shot of 0.5 s has 0.2 s left after
        // Advance(0.3) and is dropped by the next Advance(0.3).
        const bool ticking = !entry.paused && !entry.loop;
        if (ticking) entry.remainingSeconds -= realSeconds;
        return ticking && entry.remainingSeconds <= 0;
    });
}

std::vector<std::string> RecordingAudioBackend::TakeStartedEffects() {
    std::vector<std::string> started;
    started.reserve(startedEffects_.size());
    for (std::uint32_t name : startedEffects_) started.push_back(names_[name]);
    // Cleared, not given away: the room stays for the next ones.
    startedEffects_.clear();
    return started;
}

std::optional<std::string> RecordingAudioBackend::CurrentMusic() const {
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        const Entry& entry = *it;
        if (entry.use == ChannelUse::kMusic && StateOf(entry) == VoiceState::kPlaying)
            return names_[entry.name];
    }
    return std::nullopt;
}

std::vector<RecordingAudioBackend::RecordedVoice> RecordingAudioBackend::Voices() const {
    std::vector<RecordedVoice> voices;
    for (const Entry& entry : live_) {
        voices.push_back({names_[entry.name], entry.use, entry.loop, entry.volume, StateOf(entry)});
    }
    return voices;
}

RecordingAudioBackend::Entry* RecordingAudioBackend::Find(Voice voice) {
    return const_cast<Entry*>(std::as_const(*this).Find(voice));
}

const RecordingAudioBackend::Entry* RecordingAudioBackend::Find(Voice voice) const {
    // Serials only grow, and entries are appended: the list is sorted by serial.
    const auto it =
        std::lower_bound(live_.begin(), live_.end(), voice.serial,
                         [](const Entry& entry, std::uint64_t serial) { return entry.serial < serial; });
    // The search stops at the first serial not below the one asked for, which may be a later
    // sound: with 2 and 5 live, looking for 3 lands on 5, and the comparison turns that into null.
    return it != live_.end() && it->serial == voice.serial ? &*it : nullptr;
}

VoiceState RecordingAudioBackend::StateOf(const Entry& entry) const {
    return entry.paused || allPaused_ ? VoiceState::kPaused : VoiceState::kPlaying;
}

}  // namespace engine
