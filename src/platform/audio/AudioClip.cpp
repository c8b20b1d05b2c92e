#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/AssetFiles.h"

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
        SDL_RWops* stream = AssetFiles::Open(filePath_);
        chunk_ = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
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
// Reads through an SDL stream, which closes when it goes.
class WavReader {
  public:
    explicit WavReader(const std::string& filePath) : stream_(AssetFiles::Open(filePath)) {}
    ~WavReader() {
        if (stream_) SDL_RWclose(stream_);
    }
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    bool Read(unsigned char* out, size_t size) {
        return stream_ && SDL_RWread(stream_, out, 1, size) == size;
    }
    bool Skip(Sint64 bytes) { return stream_ && SDL_RWseek(stream_, bytes, RW_SEEK_CUR) >= 0; }
    Sint64 Left() {
        if (!stream_) return -1;
        const Sint64 at = SDL_RWtell(stream_);
        const Sint64 size = SDL_RWsize(stream_);
        return at < 0 || size < 0 ? -1 : size - at;
    }

  private:
    SDL_RWops* stream_;
};

// The length of an uncompressed WAV file from its chunk headers alone, without reading its samples.
// nullopt for anything else (not RIFF WAVE, a compressed format, a header cut short).
std::optional<double> WavSeconds(const std::string& filePath) {
    WavReader in(filePath);
    unsigned char riff[12];
    if (!in.Read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::uint32_t rate = 0;
    std::uint32_t bytesPerSecond = 0;
    bool haveFormat = false;
    unsigned char header[8];
    while (in.Read(header, sizeof header)) {
        const std::uint32_t size = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < sizeof fmt || !in.Read(fmt, sizeof fmt)) return std::nullopt;
            const std::uint16_t tag = Le16(fmt);
            constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
            if (tag != kPcm && tag != kFloat && tag != kExtensible) return std::nullopt;
            rate = Le32(fmt + 4);
            bytesPerSecond = Le32(fmt + 8);
            haveFormat = rate > 0 && bytesPerSecond > 0;
            if (!in.Skip(size - sizeof fmt + (size & 1))) return std::nullopt;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            // A file cut short plays what it holds.
            const Sint64 held = in.Left();
            if (held <= 0) return std::nullopt;
            const double bytes = std::min<double>(size, static_cast<double>(held));
            return bytes / bytesPerSecond;
        } else if (!in.Skip(size + (size & 1))) {
            return std::nullopt;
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
        SDL_RWops* stream = AssetFiles::Open(filePath);
        Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
        if (chunk == nullptr) return nullptr;
        return std::make_shared<AudioClip>(std::move(name), Seconds(chunk->alen, frequency, format, channels),
                                           chunk);
    }

    // A WAV kind the header reader does not measure (ADPCM): SDL reads it without an audio device.
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* stream = AssetFiles::Open(filePath);
    if (!stream || SDL_LoadWAV_RW(stream, 1, &spec, &buffer, &length) == nullptr) return nullptr;
    SDL_FreeWAV(buffer);
    return std::make_shared<AudioClip>(std::move(name),
                                       Seconds(length, spec.freq, spec.format, spec.channels));
}

}  // namespace engine
