/*
 * Plays clips on SDL_mixer's channels, or on its single music stream for the first channel
 * reserved for music. Every start gets a new serial, stored on the channel and in the returned
 * voice; later calls check it through Owns(), so a voice whose channel has moved on is ignored. A
 * voice's own pause and the application pause are kept apart and combined in ApplyPause().
 */
#include "platform/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>

#include "platform/AssetFiles.h"
#include "platform/Math.h"
#include "platform/app/StartupChecks.h"
#include "platform/audio/AudioClip.h"

namespace engine {

namespace {

constexpr int kPoolTag = 1;

// Scales to SDL_mixer's range of 0 to 128, so 0.3 gives 38.4 and becomes 38.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(mathf::Clamp01(volume) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudioBackend::MixerAudioBackend() {
    AvoidAudioDriversWithoutDevice();
    // Kept apart from open_: SDL's audio may start and the mixer still fail to open, and the
    // destructor must then shut down only the former.
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (sdlAudio_) {
        Mix_Init(MIX_INIT_OGG);  // without it only WAV loads, which is no reason to stay silent
        open_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!open_) {
        std::fprintf(stderr, "audio: no sound device (%s); continuing without sound\n",
                     NoSoundDeviceReason(SDL_GetError()).c_str());
        return;
    }
    Mix_AllocateChannels(kChannelCount);
    // Tags channels 8 to 31 as the shared pool. The search for a free channel looks only at this
    // tag, so a one-shot can't take a source's reserved channel.
    Mix_GroupChannels(kReservedChannelCount, kChannelCount - 1, kPoolTag);
}

MixerAudioBackend::~MixerAudioBackend() {
    // The music is freed while the mixer is still open, before Mix_CloseAudio() takes down what
    // plays it.
    CloseStream();
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    if (sdlAudio_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int MixerAudioBackend::ReserveChannel(ChannelUse use) {
    for (int i = 0; i < kReservedChannelCount; ++i) {
        if (!channels_[i].reserved) {
            channels_[i].reserved = true;
            // A second music source gets an ordinary channel and plays decoded clips, as there is
            // only one music stream.
            if (use == ChannelUse::kMusic && streamChannel_ == kPoolChannel) streamChannel_ = i;
            return i;
        }
    }
    return kPoolChannel;  // the source still plays, sharing the pool with one-shots
}

void MixerAudioBackend::ReleaseChannel(int channel) {
    if (channel < 0 || channel >= kReservedChannelCount) return;
    if (open_) Mix_HaltChannel(channel);
    if (channel == streamChannel_) {
        CloseStream();
        streamChannel_ = kPoolChannel;
    }
    // Serial 0 matches no voice, so voices from the former owner read as stopped. lastSerial_ runs
    // on, so their serials are not given out again.
    channels_[channel] = {};
}

Voice MixerAudioBackend::Play(const AudioClip& clip, int channel, bool loop, float volume) {
    if (!open_) return {};
    // Both values are kPoolChannel when no music channel is reserved; the second test keeps
    // one-shots off the stream then.
    if (channel == streamChannel_ && channel != kPoolChannel) {
        CloseStream();
        // An earlier clip may have fallen back to decoded playback on this same channel, which
        // closing the stream doesn't end.
        Mix_HaltChannel(channel);
        if (PlayStream(clip, loop, volume)) {
            channels_[channel].serial = ++lastSerial_;
            channels_[channel].paused = false;
            return {channel, lastSerial_};
        }
    }
    if (clip.chunk() == nullptr) return {};
    const int at = channel == kPoolChannel ? FreePoolChannel() : channel;
    if (at < 0 || at >= kChannelCount) return {};

    // While everything is held the sound starts muted, so it is not heard before the pause takes it.
    Mix_Volume(at, allPaused_ ? 0 : MixVolume(volume));
    if (Mix_PlayChannel(at, clip.chunk(), loop ? -1 : 0) < 0) return {};
    channels_[at].serial = ++lastSerial_;
    channels_[at].paused = false;
    if (allPaused_) {
        Mix_Pause(at);
        // The channel is paused by now, so the real volume can be set without a sound and is in
        // place when it resumes.
        Mix_Volume(at, MixVolume(volume));
    }
    return {at, lastSerial_};
}

void MixerAudioBackend::Stop(Voice voice) {
    if (!Owns(voice)) return;
    if (Streams(voice.channel)) {
        CloseStream();  // a stopped track keeps no decoder or file open
    } else {
        Mix_HaltChannel(voice.channel);
    }
}

void MixerAudioBackend::SetPaused(Voice voice, bool paused) {
    if (!Owns(voice)) return;
    channels_[voice.channel].paused = paused;
    ApplyPause(voice.channel);
}

void MixerAudioBackend::SetVolume(Voice voice, float volume) {
    if (!Owns(voice)) return;
    if (Streams(voice.channel)) {
        Mix_VolumeMusic(MixVolume(volume));
    } else {
        Mix_Volume(voice.channel, MixVolume(volume));
    }
}

VoiceState MixerAudioBackend::State(Voice voice) const {
    if (!Owns(voice)) return VoiceState::kStopped;
    // After Stop() closes a stream the voice still owns its channel, but Streams() is false, so
    // the answer comes from the channel, which Play() halted.
    const bool sounding = Streams(voice.channel) ? Mix_PlayingMusic() != 0 : Mix_Playing(voice.channel) != 0;
    // Tested before the pause flags because SDL_mixer counts a paused sound as playing; a sound
    // that has ended thus reads as stopped even during a pause.
    if (!sounding) return VoiceState::kStopped;
    return channels_[voice.channel].paused || allPaused_ ? VoiceState::kPaused : VoiceState::kPlaying;
}

void MixerAudioBackend::SetAllPaused(bool paused) {
    allPaused_ = paused;
    if (!open_) return;
    for (int i = 0; i < kChannelCount; ++i) ApplyPause(i);
}

// If channel 9 passes from serial 40 to 41, the voice {9, 40} no longer matches and can't stop or
// alter the new sound.
bool MixerAudioBackend::Owns(Voice voice) const {
    return open_ && voice.serial != 0 && voice.channel >= 0 && voice.channel < kChannelCount &&
           channels_[voice.channel].serial == voice.serial;
}

int MixerAudioBackend::FreePoolChannel() const {
    const int free = Mix_GroupAvailable(kPoolTag);
    return free >= 0 ? free : Mix_GroupOldest(kPoolTag);  // all busy: the oldest one-shot gives way
}

void MixerAudioBackend::ApplyPause(int channel) const {
    const bool held = channels_[channel].paused || allPaused_;
    if (Streams(channel)) {
        if (held) {
            Mix_PauseMusic();
        } else {
            Mix_ResumeMusic();
        }
    } else if (held) {
        Mix_Pause(channel);
    } else {
        Mix_Resume(channel);
    }
}

bool MixerAudioBackend::PlayStream(const AudioClip& clip, bool loop, float volume) {
    if (clip.filePath().empty()) return false;
    // The music reads its stream while it plays; Mix_FreeMusic closes it.
    SDL_RWops* file = AssetFiles::Open(clip.filePath());
    // stream_ must be null here or the old music would leak; Play() closes it first.
    stream_ = file ? Mix_LoadMUS_RW(file, 1) : nullptr;
    if (stream_ == nullptr) return false;
    // As for a channel: started muted and held while everything is, so none of it is heard early.
    Mix_VolumeMusic(allPaused_ ? 0 : MixVolume(volume));
    // Mix_PlayMusic() counts plays, so 1 means once, whereas Mix_PlayChannel() counts repeats and
    // takes 0 for once.
    if (Mix_PlayMusic(stream_, loop ? -1 : 1) != 0) {
        CloseStream();
        return false;
    }
    if (allPaused_) {
        Mix_PauseMusic();
        Mix_VolumeMusic(MixVolume(volume));
    }
    return true;
}

// May be called with nothing open. A track that ends by itself keeps its stream until the next
// Play(), Stop() or release of the channel, or the destructor, comes through here.
void MixerAudioBackend::CloseStream() {
    if (stream_ == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(stream_);
    stream_ = nullptr;
}

}  // namespace engine
