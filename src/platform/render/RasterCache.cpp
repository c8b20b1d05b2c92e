/*
 * Keeps rasterised pictures as files made of a fixed header and tightly packed RGBA rows. Store
 * and Load each compute the same hash from the picture's bytes and pixel size, and that hash names
 * the file, so no index is kept. They share one process-wide folder string that has no lock, so
 * SetFolder must run before other threads load or store. Failures are silent: a failed load
 * returns null and a failed store leaves the picture to be rasterised again.
 */
#include "platform/render/RasterCache.h"

#include <SDL.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Changing Header or the pixel layout needs a new value here, or old files would still pass the
// checks in Load.
constexpr char kMagic[4] = {'P', 'M', 'R', '1'};

// Written and read as raw memory, in the machine's own byte order. The four 32-bit fields take 16
// bytes, so the 64-bit one is aligned without padding.
struct Header {
    char magic[4];
    uint32_t width;
    uint32_t height;
    uint32_t pitchFree;  // always 0: rows are packed
    uint64_t pictureBytes;
};

std::string& Folder() {
    static std::string folder;
    return folder;
}

std::string FileFor(uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.px", static_cast<unsigned long long>(hash));
    return Folder() + "/" + name;
}

// A folder that can't be opened counts as 0 bytes, and an error midway ends the count with the
// total so far.
uintmax_t FolderBytes(const std::string& folder) {
    std::error_code ec;
    uintmax_t total = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        const auto size = it->file_size(sizeError);
        if (!sizeError) total += size;
    }
    return total;
}

}  // namespace

void RasterCache::SetFolder(std::string folder) {
    Folder() = std::move(folder);
    if (Folder().empty()) return;
    std::error_code ec;
    if (FolderBytes(Folder()) > kMaxBytes) std::filesystem::remove_all(Folder(), ec);
}

const std::string& RasterCache::folder() {
    return Folder();
}

uint64_t RasterCache::Hash(std::span<const unsigned char> picture, int width, int height) {
    // FNV-1a over the bytes, then the size.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](unsigned char b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (unsigned char b : picture) mix(b);
    for (int v : {width, height}) {
        // Low byte first, whatever the machine's byte order: a width of 300 (0x012C) mixes 0x2C,
        // 0x01, 0, 0.
        for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i)));
    }
    return h;
}

SurfacePtr RasterCache::Load(std::span<const unsigned char> picture, int width, int height) {
    if (Folder().empty() || width <= 0 || height <= 0) return nullptr;
    std::ifstream in(FileFor(Hash(picture, width, height)), std::ios::binary);
    if (!in) return nullptr;
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return nullptr;
    // Two pictures can share a hash, so size and byte count are compared too. This comes before
    // the surface is made, whose size is the caller's and not the file's.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 ||
        header.width != static_cast<uint32_t>(width) || header.height != static_cast<uint32_t>(height) ||
        header.pictureBytes != picture.size())
        return nullptr;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) return nullptr;
    const size_t row = static_cast<size_t>(width) * 4;
    auto* pixels = static_cast<char*>(surface->pixels);
    // Row by row, because the surface's pitch may be larger than width * 4 while the file has no
    // gaps.
    for (int y = 0; y < height; ++y) {
        if (!in.read(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch),
                     static_cast<std::streamsize>(row)))
            return nullptr;
    }
    // A longer file is not this picture's.
    if (in.peek() != std::char_traits<char>::eof()) return nullptr;
    return surface;
}

void RasterCache::Store(std::span<const unsigned char> picture, const SDL_Surface& rgba) {
    if (Folder().empty() || rgba.format->format != SDL_PIXELFORMAT_RGBA32) return;
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    const std::string file = FileFor(Hash(picture, rgba.w, rgba.h));
    // Per process and thread: the background workers may store the same picture at once.
    static std::atomic<unsigned> serial{0};
    const std::string temporary =
        file + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.width = static_cast<uint32_t>(rgba.w);
        header.height = static_cast<uint32_t>(rgba.h);
        header.pictureBytes = picture.size();
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        const size_t row = static_cast<size_t>(rgba.w) * 4;
        const auto* pixels = static_cast<const char*>(rgba.pixels);
        for (int y = 0; y < rgba.h; ++y)
            out.write(pixels + static_cast<size_t>(y) * static_cast<size_t>(rgba.pitch),
                      static_cast<std::streamsize>(row));
        // Pushes out what the stream still buffers, so a full disk shows in its state before the
        // rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    // The stream was closed at the end of the block above. When two writers store the same
    // picture, the later rename replaces the earlier file.
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

}  // namespace engine
