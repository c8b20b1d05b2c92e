#include "platform/render/PngWriter.h"

#include <SDL.h>

#define ZLIB_CONST
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "platform/render/SdlHandles.h"

namespace engine {

namespace {

constexpr int kMaxBands = 8;
// Below this a band's thread costs more than it saves.
constexpr int kMinRowsPerBand = 16;

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Closes the chunk whose length field starts at `start`: its length, then the CRC of its type and data.
void EndChunk(std::vector<uint8_t>& out, size_t start) {
    const size_t length = out.size() - start - 8;
    for (int i = 0; i < 4; ++i) out[start + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    const uLong crc = crc32(0, out.data() + start + 4, static_cast<uInt>(out.size() - start - 4));
    PutU32(out, static_cast<uint32_t>(crc));
}

size_t BeginChunk(std::vector<uint8_t>& out, const char (&type)[5]) {
    const size_t start = out.size();
    PutU32(out, 0);
    out.insert(out.end(), type, type + 4);
    return start;
}

std::string Reason(int error) {
    return std::strerror(error);
}

}  // namespace

// One band of rows as raw deflate data. A band other than the last ends with a sync flush, on a byte
// boundary and without the final-block bit, so the next band's blocks follow on in the same stream.
struct PngWriter::Band {
    z_stream stream{};
    bool ready = false;
    bool ok = false;
    std::vector<uint8_t> out;
    size_t outSize = 0;
    uLong adler = 1;
    size_t rawSize = 0;

    Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    ~Band() {
        if (ready) deflateEnd(&stream);
    }

    void Compress(const uint8_t* pixels, int pitch, size_t rowBytes, int first, int last, bool final) {
        ok = false;
        if (!ready) {
            if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
            ready = true;
        } else if (deflateReset(&stream) != Z_OK) {
            return;
        }
        rawSize = (rowBytes + 1) * static_cast<size_t>(last - first);
        // The bound plus the flush's empty stored block.
        out.resize(deflateBound(&stream, static_cast<uLong>(rawSize)) + 16);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        adler = adler32(0, nullptr, 0);
        const Bytef noFilter = 0;
        for (int y = first; y < last; ++y) {
            const Bytef* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
            adler = adler32(adler, &noFilter, 1);
            adler = adler32(adler, row, static_cast<uInt>(rowBytes));
            stream.next_in = &noFilter;
            stream.avail_in = 1;
            if (deflate(&stream, Z_NO_FLUSH) != Z_OK || stream.avail_in != 0) return;
            stream.next_in = row;
            stream.avail_in = static_cast<uInt>(rowBytes);
            if (deflate(&stream, Z_NO_FLUSH) != Z_OK || stream.avail_in != 0) return;
        }
        const int end = deflate(&stream, final ? Z_FINISH : Z_SYNC_FLUSH);
        if (final ? end != Z_STREAM_END : (end != Z_OK || stream.avail_out == 0)) return;
        outSize = out.size() - stream.avail_out;
        ok = true;
    }
};

PngWriter::PngWriter() = default;
PngWriter::~PngWriter() = default;

bool PngWriter::Encode(const SDL_Surface& surface, std::vector<uint8_t>& png, std::string* error) {
    const SDL_Surface* image = &surface;
    SurfacePtr converted;
    if (surface.format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(&surface)) {
        converted.reset(
            SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&surface), SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) {
            *error = std::string("can't convert the picture to RGBA: ") + SDL_GetError();
            return false;
        }
        image = converted.get();
    }
    const int width = image->w;
    const int height = image->h;
    if (width <= 0 || height <= 0) {
        *error = "the picture is empty";
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const auto* pixels = static_cast<const uint8_t*>(image->pixels);

    const int bandCount = std::clamp(height / kMinRowsPerBand, 1, kMaxBands);
    const int rowsPerBand = (height + bandCount - 1) / bandCount;
    while (bands_.size() < static_cast<size_t>(bandCount)) bands_.push_back(std::make_unique<Band>());
    auto compress = [&](int i) {
        const int first = i * rowsPerBand;
        const int last = std::min(height, first + rowsPerBand);
        bands_[i]->Compress(pixels, image->pitch, rowBytes, first, last, i == bandCount - 1);
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(bandCount - 1));
    try {
        for (int i = 1; i < bandCount; ++i) workers.emplace_back(compress, i);
    } catch (const std::system_error&) {
        // No more threads to be had: the bands left run here.
    }
    compress(0);
    for (int i = static_cast<int>(workers.size()) + 1; i < bandCount; ++i) compress(i);
    for (std::thread& worker : workers) worker.join();

    size_t dataSize = 0;
    for (int i = 0; i < bandCount; ++i) {
        if (!bands_[i]->ok) {
            *error = "zlib could not compress the picture";
            return false;
        }
        dataSize += bands_[i]->outSize;
    }

    png.clear();
    png.reserve(8 + 25 + 12 + 2 + dataSize + 4 + 12);
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.insert(png.end(), kSignature, kSignature + 8);

    size_t chunk = BeginChunk(png, "IHDR");
    PutU32(png, static_cast<uint32_t>(width));
    PutU32(png, static_cast<uint32_t>(height));
    // 8 bits a channel, RGBA, deflate, per-row filters, not interlaced.
    png.insert(png.end(), {8, 6, 0, 0, 0});
    EndChunk(png, chunk);

    chunk = BeginChunk(png, "IDAT");
    // The zlib header: deflate with a 32 KiB window, fastest level (0x7801 is a multiple of 31).
    png.insert(png.end(), {0x78, 0x01});
    uLong adler = bands_[0]->adler;
    for (int i = 0; i < bandCount; ++i) {
        const Band& band = *bands_[i];
        png.insert(png.end(), band.out.begin(), band.out.begin() + static_cast<ptrdiff_t>(band.outSize));
        if (i > 0) adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawSize));
    }
    PutU32(png, static_cast<uint32_t>(adler));
    EndChunk(png, chunk);

    chunk = BeginChunk(png, "IEND");
    EndChunk(png, chunk);
    return true;
}

bool PngWriter::Write(const SDL_Surface& surface, const std::string& path, std::string* error) {
    if (!Encode(surface, png_, error)) return false;
    // Only a file is replaced: renaming over a device, a pipe or a folder would put a picture where
    // something else lives (as root, /dev/full would become a PNG).
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        *error = "not a regular file";
        return false;
    }
    // A name of this write's own beside the path, so the rename stays on one file system and no other
    // file (an earlier "x.png.tmp" of someone's) is ever truncated.
    static std::atomic<unsigned> counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = Reason(errno);
        return false;
    }
    int failure = 0;
    for (size_t done = 0; done < png_.size() && failure == 0;) {
        const ssize_t n = ::write(fd, png_.data() + done, png_.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            failure = errno;
        } else if (n == 0) {
            failure = EIO;
        }
    }
    // Some file systems only report a failed write on closing.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        *error = Reason(failure);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
