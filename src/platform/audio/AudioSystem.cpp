/*
 * Builds the sound system around the mixer, a recorder or a pairing of both. Sources get a
 * reference to the backend and call it directly, so only clip loading, the frame clock, the
 * application pause and the recorded results pass through AudioSystem. In the pairing, calls that
 * change something go to both backends, but the channels, voices and states handed back are the
 * recorder's; two lists translate those into the heard ones.
 */
#include "platform/audio/AudioSystem.h"

#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/EffectSource.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/MusicSource.h"
#include "platform/audio/RecordingAudioBackend.h"

namespace engine {

namespace {
// Sound heard through one backend while a recorder keeps the books beside it. The game is handed the
// recorder's channels, voices and states, as in a headless run, so what it does with its sounds, and
// what a dump names, does not hang on how the device's playback happens to be timed.
class HeardAndRecordedBackend final : public AudioBackend {
  public:
    explicit HeardAndRecordedBackend(std::unique_ptr<AudioBackend> heard) : heard_(std::move(heard)) {}
    RecordingAudioBackend& recorder() { return recorder_; }

    bool DecodesClips() const override { return heard_->DecodesClips(); }
    int ReserveChannel(ChannelUse use) override {
        // HeardChannel() looks this entry up by the recorder's number, so the two agree only while
        // the recorder numbers its channels 0, 1, 2 in order of reservation and reuses none.
        heardChannels_.push_back(heard_->ReserveChannel(use));
        return recorder_.ReserveChannel(use);
    }
    void ReleaseChannel(int channel) override {
        recorder_.ReleaseChannel(channel);
        const int heard = HeardChannel(channel);
        // The mixer may have had no channel left when this one was reserved; the entry is then
        // kPoolChannel and there is nothing to give back.
        if (heard != kPoolChannel) heard_->ReleaseChannel(heard);
    }
    Voice Play(const AudioClip& clip, int channel, bool loop, float volume) override {
        const Voice voice = recorder_.Play(clip, channel, loop, volume);
        const Voice heard = heard_->Play(clip, HeardChannel(channel), loop, volume);
        // The pair is kept even when the heard voice is empty, for example without a device: the
        // game still gets a live voice, and calls on its heard half do nothing.
        if (voice.serial != 0) voices_.push_back({voice.serial, heard});
        return voice;
    }
    void Stop(Voice voice) override {
        recorder_.Stop(voice);
        heard_->Stop(Heard(voice));
    }
    void SetPaused(Voice voice, bool paused) override {
        recorder_.SetPaused(voice, paused);
        heard_->SetPaused(Heard(voice), paused);
    }
    void SetVolume(Voice voice, float volume) override {
        recorder_.SetVolume(voice, volume);
        heard_->SetVolume(Heard(voice), volume);
    }
    VoiceState State(Voice voice) const override { return recorder_.State(voice); }
    void SetAllPaused(bool paused) override {
        recorder_.SetAllPaused(paused);
        heard_->SetAllPaused(paused);
    }
    void Advance(double realSeconds) override {
        recorder_.Advance(realSeconds);
        heard_->Advance(realSeconds);
        // Runs after the recorder's clock has moved, so sounds that ended in this step go at once.
        // The pair holds no recorder channel, so the lookup is by serial alone. Once a pair is
        // gone, Stop or SetVolume on that voice no longer reaches the heard backend.
        std::erase_if(voices_, [this](const VoicePair& pair) {
            return recorder_.State(Voice{kPoolChannel, pair.serial}) == VoiceState::kStopped;
        });
    }

  private:
    struct VoicePair {
        std::uint64_t serial;
        Voice heard;
    };
    int HeardChannel(int channel) const {
        return channel >= 0 && channel < static_cast<int>(heardChannels_.size())
                   ? heardChannels_[static_cast<size_t>(channel)]
                   : kPoolChannel;
    }
    Voice Heard(Voice voice) const {
        for (const VoicePair& pair : voices_) {
            if (pair.serial == voice.serial) return pair.heard;
        }
        // An empty voice has serial 0, which the mixer backend ignores.
        return {};
    }

    std::unique_ptr<AudioBackend> heard_;
    RecordingAudioBackend recorder_;
    std::vector<int> heardChannels_;  // by the recorder's channel number
    std::vector<VoicePair> voices_;   // live voices, in start order
};
}  // namespace

std::unique_ptr<AudioSystem> AudioSystem::CreateMixer(bool alsoRecord) {
    if (!alsoRecord)
        return std::unique_ptr<AudioSystem>(new AudioSystem(std::make_unique<MixerAudioBackend>(), nullptr));
    auto backend = std::make_unique<HeardAndRecordedBackend>(std::make_unique<MixerAudioBackend>());
    // Taken before the move, while the backend's own type is still known. Moving the unique_ptr
    // leaves the object where it is, so the pointer stays valid as long as backend_ lives.
    RecordingAudioBackend* recorder = &backend->recorder();
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(backend), recorder));
}

std::unique_ptr<AudioSystem> AudioSystem::CreateRecording() {
    auto backend = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* recorder = backend.get();
    return std::unique_ptr<AudioSystem>(new AudioSystem(std::move(backend), recorder));
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, RecordingAudioBackend* recorder)
    : backend_(std::move(backend)), recorder_(recorder) {}

// Defined here because the header only declares AudioBackend, and deleting backend_ needs the
// complete type.
AudioSystem::~AudioSystem() = default;

std::shared_ptr<AudioClip> AudioSystem::LoadClip(const std::string& filePath) const {
    // With DecodesClips() false, as in a mixer without a device, an OGG file gives nullptr while a
    // PCM WAV still loads from its header.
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
