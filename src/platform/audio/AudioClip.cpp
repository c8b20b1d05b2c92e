#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, double durationSeconds, Mix_Chunk* chunk)
    : name_(std::move(name)), durationSeconds_(durationSeconds), chunk_(chunk) {}

AudioClip::~AudioClip() {
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

namespace {

double Seconds(Uint32 bytes, int frequency, SDL_AudioFormat format, int channels) {
    const double bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return bytesPerSecond > 0 ? bytes / bytesPerSecond : 0.0;
}

}  // namespace

std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath, bool decodeForMixer) {
    std::string name = std::filesystem::path(filePath).stem().string();

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (decodeForMixer && Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        // The mixer converts to its own format on load, so the length is measured in that format.
        Mix_Chunk* chunk = Mix_LoadWAV(filePath.c_str());
        if (chunk == nullptr) return nullptr;
        return std::make_shared<AudioClip>(std::move(name), Seconds(chunk->alen, frequency, format, channels),
                                           chunk);
    }

    // Reading a WAV needs no audio device, which keeps headless runs and tests free of one.
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(filePath.c_str(), &spec, &buffer, &length) == nullptr) return nullptr;
    SDL_FreeWAV(buffer);
    return std::make_shared<AudioClip>(std::move(name),
                                       Seconds(length, spec.freq, spec.format, spec.channels));
}

}  // namespace engine
