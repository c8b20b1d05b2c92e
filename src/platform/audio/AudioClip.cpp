#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, double durationSeconds, Mix_Chunk* chunk)
    : name_(std::move(name)), durationSeconds_(durationSeconds), chunk_(chunk) {}

AudioClip::AudioClip(std::string name, double durationSeconds, FromFile file)
    : name_(std::move(name)),
      durationSeconds_(durationSeconds),
      filePath_(std::move(file.path)),
      chunk_(nullptr) {}

AudioClip::~AudioClip() {
    if (chunk_ != nullptr) Mix_FreeChunk(chunk_);
}

Mix_Chunk* AudioClip::chunk() const {
    if (chunk_ == nullptr && !decodeFailed_ && !filePath_.empty()) {
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return nullptr;  // no mixer yet
        chunk_ = Mix_LoadWAV(filePath_.c_str());
        // A file that stopped decoding is not read again on every play.
        decodeFailed_ = chunk_ == nullptr;
    }
    return chunk_;
}

namespace {

double Seconds(Uint32 bytes, int frequency, SDL_AudioFormat format, int channels) {
    const double bytesPerSecond = static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return bytesPerSecond > 0 ? bytes / bytesPerSecond : 0.0;
}

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The length of an uncompressed WAV file from its chunk headers alone, without reading its samples.
// nullopt for anything else (not RIFF WAVE, a compressed format, a header cut short).
std::optional<double> WavSeconds(const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::uint32_t rate = 0;
    std::uint32_t bytesPerSecond = 0;
    bool haveFormat = false;
    unsigned char header[8];
    while (in.read(reinterpret_cast<char*>(header), sizeof header)) {
        const std::uint32_t size = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return std::nullopt;
            const std::uint16_t tag = Le16(fmt);
            constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
            if (tag != kPcm && tag != kFloat && tag != kExtensible) return std::nullopt;
            rate = Le32(fmt + 4);
            bytesPerSecond = Le32(fmt + 8);
            haveFormat = rate > 0 && bytesPerSecond > 0;
            in.seekg(size - sizeof fmt + (size & 1), std::ios::cur);
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // A file cut short plays what it holds.
            const std::streamoff start = in.tellg();
            in.seekg(0, std::ios::end);
            const std::streamoff held = in.tellg() - start;
            if (held <= 0) return std::nullopt;
            const double bytes = std::min<double>(size, static_cast<double>(held));
            return bytes / bytesPerSecond;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<AudioClip> LoadAudioClip(const std::string& filePath, bool decodeForMixer) {
    std::string name = std::filesystem::path(filePath).stem().string();
    if (const std::optional<double> seconds = WavSeconds(filePath)) {
        return std::make_shared<AudioClip>(std::move(name), *seconds, AudioClip::FromFile{filePath});
    }

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (decodeForMixer && Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        // Only decoding tells a compressed clip's length; the mixer converts to its own format on load.
        Mix_Chunk* chunk = Mix_LoadWAV(filePath.c_str());
        if (chunk == nullptr) return nullptr;
        return std::make_shared<AudioClip>(std::move(name), Seconds(chunk->alen, frequency, format, channels),
                                           chunk);
    }

    // A WAV kind the header reader does not measure (ADPCM): SDL reads it without an audio device.
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(filePath.c_str(), &spec, &buffer, &length) == nullptr) return nullptr;
    SDL_FreeWAV(buffer);
    return std::make_shared<AudioClip>(std::move(name),
                                       Seconds(length, spec.freq, spec.format, spec.channels));
}

}  // namespace engine
