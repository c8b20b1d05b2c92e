#include "platform/audio/AudioSystem.h"

#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/EffectSource.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/RecordingAudioBackend.h"

namespace engine {

std::unique_ptr<AudioSystem> AudioSystem::CreateMixer() {
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::make_unique<MixerAudioBackend>(), nullptr));
}

std::unique_ptr<AudioSystem> AudioSystem::CreateRecording() {
    auto backend = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* recorder = backend.get();
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(backend), recorder));
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, RecordingAudioBackend* recorder)
    : backend_(std::move(backend)), recorder_(recorder) {}

AudioSystem::~AudioSystem() = default;

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::string& filePath) const {
    return LoadAudioClip(filePath, backend_->DecodesClips());
}

std::unique_ptr<MusicSource> AudioSystem::CreateMusicSource() {
    return std::make_unique<MusicSource>(*backend_);
}

std::unique_ptr<EffectSource> AudioSystem::CreateEffectSource() {
    return std::make_unique<EffectSource>(*backend_);
}

void AudioSystem::Update(double realDeltaSeconds) {
    backend_->Advance(realDeltaSeconds);
}

void AudioSystem::PauseAll() {
    backend_->SetAllPaused(true);
}

void AudioSystem::ResumeAll() {
    backend_->SetAllPaused(false);
}

std::vector<std::string> AudioSystem::TakeRecordedEffects() {
    return recorder_ != nullptr ? recorder_->TakeStartedEffects() : std::vector<std::string>{};
}

std::optional<std::string> AudioSystem::CurrentMusic() const {
    return recorder_ != nullptr ? recorder_->CurrentMusic() : std::nullopt;
}

}  // namespace engine
