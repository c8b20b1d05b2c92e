#include "platform/render/ImageSource.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/AssetFiles.h"
#include "platform/CharConv.h"
#include "platform/render/RasterCache.h"

namespace engine {

namespace {

std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The value of a length attribute of the root <svg> tag, in pixels; only plain numbers and "px" count,
// anything else (percentages, physical units) is left to the decoder.
std::optional<float> SvgLength(std::string_view tag, std::string_view attribute) {
    size_t pos = 0;
    while ((pos = tag.find(attribute, pos)) != std::string_view::npos) {
        const bool ownName = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t p = pos + attribute.size();
        pos = p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (!ownName || p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
        const size_t end = tag.find(tag[p], p + 1);
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view value = tag.substr(p + 1, end - p - 1);
        float number = 0.0f;
        const auto [rest, error] = FromChars(value.data(), value.data() + value.size(), number);
        const std::string_view unit(rest, value.data() + value.size() - rest);
        if (error != std::errc() || number <= 0.0f || (!unit.empty() && unit != "px")) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

std::optional<SDL_Point> SvgDesignSize(const std::vector<unsigned char>& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t start = text.find("<svg");
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = text.find('>', start);
    const std::string_view tag = text.substr(start, end == std::string_view::npos ? end : end - start);
    const auto width = SvgLength(tag, "width");
    const auto height = SvgLength(tag, "height");
    if (!width || !height) return std::nullopt;
    return SDL_Point{std::max(1, static_cast<int>(std::lround(*width))),
                     std::max(1, static_cast<int>(std::lround(*height)))};
}

// The bytes of an SVG drawing whose root tag asks for exactly width × height pixels with its view box
// stretched to fill them. The rasteriser keeps the aspect ratio and sizes its output by rounding up, so a
// size rounded on each side on its own would otherwise leave the last column or row partly empty: a faint
// seam wherever tiles meet. Null when the root tag cannot be rewritten (no tag, no design size).
std::optional<std::string> SvgFilling(const std::vector<unsigned char>& bytes, int width, int height) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t start = text.find("<svg");
    const size_t end = start == std::string::npos ? start : text.find('>', start);
    if (end == std::string::npos) return std::nullopt;
    std::string tag = text.substr(start, end - start);
    if (!tag.empty() && tag.back() == '/') tag.pop_back();
    const auto designWidth = SvgLength(tag, "width");
    const auto designHeight = SvgLength(tag, "height");
    if (!designWidth || !designHeight) return std::nullopt;
    // Drops an attribute of the root tag (only a whole name counts, not one ending in it).
    const auto drop = [&tag](std::string_view name) {
        size_t pos = 0;
        while ((pos = tag.find(name, pos)) != std::string::npos) {
            const size_t after = pos + name.size();
            const bool ownName = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1])) &&
                                 after < tag.size() &&
                                 (tag[after] == '=' || std::isspace(static_cast<unsigned char>(tag[after])));
            const size_t open = ownName ? tag.find_first_of("\"'", after) : std::string::npos;
            const size_t close = open == std::string::npos ? open : tag.find(tag[open], open + 1);
            if (close == std::string::npos) {
                pos = after;
                continue;
            }
            tag.erase(pos - 1, close - pos + 2);
            pos -= 1;
        }
    };
    const bool hasViewBox = tag.find("viewBox") != std::string::npos;
    drop("width");
    drop("height");
    drop("preserveAspectRatio");
    tag += " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" preserveAspectRatio=\"none\"";
    if (!hasViewBox) {
        char box[96];
        std::snprintf(box, sizeof box, " viewBox=\"0 0 %g %g\"", static_cast<double>(*designWidth),
                      static_cast<double>(*designHeight));
        tag += box;
    }
    const bool selfClosing = end > start && text[end - 1] == '/';
    return text.substr(0, start) + tag + (selfClosing ? "/" : "") + text.substr(end);
}

uint32_t BigEndian(const std::vector<unsigned char>& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// The size in the header chunk, which must come first.
std::optional<SDL_Point> PngHeaderSize(const std::vector<unsigned char>& bytes) {
    static constexpr unsigned char kHeader[] = {'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || !std::equal(std::begin(kHeader), std::end(kHeader), bytes.begin() + 12))
        return std::nullopt;
    const uint32_t width = BigEndian(bytes, 16, 4);
    const uint32_t height = BigEndian(bytes, 20, 4);
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    return SDL_Point{static_cast<int>(width), static_cast<int>(height)};
}

// The size in the first start-of-frame segment, walking the segments from the start of the image.
std::optional<SDL_Point> JpegFrameSize(const std::vector<unsigned char>& bytes) {
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const unsigned char marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const size_t length = BigEndian(bytes, at + 2, 2);
        if (length < 2) return std::nullopt;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size()) return std::nullopt;
            return SDL_Point{static_cast<int>(BigEndian(bytes, at + 7, 2)),
                             static_cast<int>(BigEndian(bytes, at + 5, 2))};
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
        at += 2 + length;
    }
    return std::nullopt;
}

SurfacePtr ToRgba(SDL_Surface* surface) {
    SurfacePtr owned(surface);
    if (!owned || owned->format->format == SDL_PIXELFORMAT_RGBA32) return owned;
    return SurfacePtr(SDL_ConvertSurfaceFormat(owned.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

}  // namespace

std::optional<ImageSource> ImageSource::Load(const std::filesystem::path& file) {
    const std::string ext = LowerExtension(file);
    if (ext != ".svg" && ext != ".png") return std::nullopt;
    const std::optional<std::string> text = AssetFiles::Read(file.string());
    if (!text) return std::nullopt;
    std::vector<unsigned char> bytes(text->begin(), text->end());
    ImageSource source(ext == ".svg" ? Format::kSvg : Format::kPng, std::move(bytes));
    if (!source.Measure()) return std::nullopt;
    return source;
}

std::optional<ImageSource> ImageSource::FromBitmapBytes(std::vector<unsigned char> bytes, int maxSide) {
    static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr unsigned char kJpegSignature[] = {0xFF, 0xD8, 0xFF};
    const auto startsWith = [&bytes](const auto& signature) {
        return bytes.size() >= std::size(signature) &&
               std::equal(std::begin(signature), std::end(signature), bytes.begin());
    };
    std::optional<Format> format;
    std::optional<SDL_Point> claimed;
    if (startsWith(kPngSignature)) {
        format = Format::kPng;
        claimed = PngHeaderSize(bytes);
    } else if (startsWith(kJpegSignature)) {
        format = Format::kJpeg;
        claimed = JpegFrameSize(bytes);
    }
    if (!format || !claimed || claimed->x <= 0 || claimed->y <= 0 || claimed->x > maxSide ||
        claimed->y > maxSide)
        return std::nullopt;
    ImageSource source(*format, std::move(bytes));
    if (!source.Measure()) return std::nullopt;
    return source;
}

bool ImageSource::Measure() {
    std::optional<SDL_Point> size;
    if (format_ == Format::kSvg) size = SvgDesignSize(bytes_);
    if (!size) {
        // Natural size as the decoder sees it; also proves the file decodes at all.
        SurfacePtr natural = Decode(0, 0);
        if (!natural) return false;
        size = SDL_Point{natural->w, natural->h};
    }
    width_ = size->x;
    height_ = size->y;
    return true;
}

SurfacePtr ImageSource::Decode(int width, int height) const {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = nullptr;
    if (format_ == Format::kSvg) {
        const auto filling = width > 0 && height > 0 ? SvgFilling(bytes_, width, height) : std::nullopt;
        if (filling) {
            SDL_RWclose(rw);
            rw = SDL_RWFromConstMem(filling->data(), static_cast<int>(filling->size()));
            if (!rw) return nullptr;
        }
        surface = IMG_LoadSizedSVG_RW(rw, width, height);
        SDL_RWclose(rw);
    } else if (format_ == Format::kJpeg) {
        surface = IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
    } else {
        surface = IMG_Load_RW(rw, 1);
    }
    return ToRgba(surface);
}

SurfacePtr ImageSource::Rasterise(int width, int height) const {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Vector art is the slow kind to rasterise; bitmaps decode quickly and are not kept twice.
    const bool cached = format_ == Format::kSvg;
    if (cached) {
        if (SurfacePtr kept = RasterCache::Load(bytes_, width, height)) return kept;
    }
    SurfacePtr decoded = Decode(width, height);
    if (decoded && (decoded->w != width || decoded->h != height)) {
        // Bitmaps come at their own size, and vector output may be a pixel off from rounding: fit exactly.
        SurfacePtr fitted(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
        if (!fitted || SDL_SoftStretchLinear(decoded.get(), nullptr, fitted.get(), nullptr) != 0)
            return nullptr;
        decoded = std::move(fitted);
    }
    if (cached && decoded) RasterCache::Store(bytes_, *decoded);
    return decoded;
}

}  // namespace engine
