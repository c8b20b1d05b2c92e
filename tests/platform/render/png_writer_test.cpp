// The screenshots' PNG writer: what it writes decodes to the pixels it was given, as SDL_image's own PNG
// does, and a failed write leaves no file behind.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/render/PngWriter.h"
#include "platform/render/SdlHandles.h"

namespace {

using engine::PngWriter;
using engine::SurfacePtr;
namespace fs = std::filesystem;

// The process id keeps test processes that run at the same time from using each other's files.
// Nothing is created here.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("pimoly-png-" + std::to_string(::getpid()) + "-" + name);
}

// Flat areas (long runs), a gradient, every alpha from clear to opaque, and noise that doesn't compress.
SurfacePtr Picture(int width, int height, Uint32 format, unsigned seed) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format));
    std::mt19937 noise(seed);
    for (int y = 0; y < height; ++y) {
        // Rows are found through the pitch, which may be larger than 4 * width. Both formats the
        // tests pass have 32 bits per pixel, so a row can be written as Uint32 values.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < width; ++x) {
            Uint8 r = 30, g = 120, b = 200, a = 255;
            // The last ten of each forty rows are noise, so a picture of 30 rows or fewer has
            // none.
            if (y % 40 >= 30) {
                // One draw fills all four channels, and the seed fixes the draws, so the same
                // arguments give the same picture.
                const auto n = noise();
                r = static_cast<Uint8>(n);
                g = static_cast<Uint8>(n >> 8);
                b = static_cast<Uint8>(n >> 16);
                a = static_cast<Uint8>(n >> 24);
            } else if (x > width / 2) {
                r = static_cast<Uint8>(x * 255 / width);
                g = static_cast<Uint8>(y * 255 / height);
                a = static_cast<Uint8>((x + y) % 256);
            }
            row[x] = SDL_MapRGBA(surface->format, r, g, b, a);
        }
    }
    return surface;
}

// Returns null when the file is missing or can't be decoded. The conversion gives every loaded
// picture the same byte order, which the byte comparison in Difference relies on.
SurfacePtr LoadRgba(const fs::path& path) {
    SurfacePtr loaded(IMG_Load(path.string().c_str()));
    if (!loaded) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// The first pixel where the two differ, or "" when both have the same size and pixels.
std::string Difference(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h) return "size";
    for (int y = 0; y < a.h; ++y) {
        // Each surface is stepped by its own pitch, so row padding is neither compared nor
        // required to match. Both must have four bytes per pixel in the same order.
        const auto* ra = static_cast<const Uint8*>(a.pixels) + y * a.pitch;
        const auto* rb = static_cast<const Uint8*>(b.pixels) + y * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            if (std::memcmp(ra + 4 * x, rb + 4 * x, 4) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

TEST(PngWriter, DecodesToTheSamePixelsAsSdlImagesPng) {
    struct Case {
        const char* name;
        int width, height;
        Uint32 format;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, SDL_PIXELFORMAT_RGBA32},
        {"fewer rows than a band", 7, 15, SDL_PIXELFORMAT_RGBA32},
        {"bands with a short last one", 301, 130, SDL_PIXELFORMAT_RGBA32},
        {"a screen in eight bands", 1136, 640, SDL_PIXELFORMAT_RGBA32},
        {"another pixel format", 64, 48, SDL_PIXELFORMAT_ARGB8888},
    };
    PngWriter writer;  // one writer throughout: its kept compressors must start afresh each time
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SurfacePtr picture = Picture(c.width, c.height, c.format, 7);
        const fs::path ours = TempPath("ours.png");
        const fs::path theirs = TempPath("theirs.png");
        std::string error;
        ASSERT_TRUE(writer.Write(*picture, ours.string(), &error)) << error;
        ASSERT_EQ(IMG_SavePNG(picture.get(), theirs.string().c_str()), 0) << IMG_GetError();
        const SurfacePtr a = LoadRgba(ours);
        const SurfacePtr b = LoadRgba(theirs);
        ASSERT_NE(a, nullptr) << IMG_GetError();
        ASSERT_NE(b, nullptr) << IMG_GetError();
        EXPECT_EQ(Difference(*a, *b), "");
        // Agreement with the other encoder's file is not enough, so the result is also held
        // against the source. That is converted first, because the ARGB8888 case keeps its
        // channels in another order.
        const SurfacePtr source(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_RGBA32, 0));
        EXPECT_EQ(Difference(*a, *source), "");
        EXPECT_FALSE(fs::exists(ours.string() + ".tmp"));
        fs::remove(ours);
        fs::remove(theirs);
    }
}

TEST(PngWriter, APictureAlwaysGivesTheSameBytes) {
    const SurfacePtr picture = Picture(200, 100, SDL_PIXELFORMAT_RGBA32, 3);
    const SurfacePtr other = Picture(120, 300, SDL_PIXELFORMAT_RGBA32, 4);
    PngWriter kept;
    PngWriter fresh;
    std::vector<uint8_t> first, again, unrelated;
    std::string error;
    // A different picture is encoded between two runs of the same one, so any compressor state
    // carried over would change the second result. The buffer named again still holds bytes when
    // the fresh writer gets it, so Encode must also replace old contents rather than append to
    // them.
    ASSERT_TRUE(kept.Encode(*picture, first, &error)) << error;
    ASSERT_TRUE(kept.Encode(*other, unrelated, &error)) << error;
    ASSERT_TRUE(kept.Encode(*picture, again, &error)) << error;
    EXPECT_EQ(first, again);
    ASSERT_TRUE(fresh.Encode(*picture, again, &error)) << error;
    EXPECT_EQ(first, again);
}

TEST(PngWriter, AFailedWriteIsAnErrorAndLeavesNoFile) {
    const SurfacePtr picture = Picture(40, 40, SDL_PIXELFORMAT_RGBA32, 1);
    PngWriter writer;
    std::string error;

    const fs::path missing = TempPath("no-such-folder") / "shot.png";
    EXPECT_FALSE(writer.Write(*picture, missing.string(), &error));
    EXPECT_NE(error, "");
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    // The temporary file is written, but it can't replace a folder of that name: it goes again.
    const fs::path folder = TempPath("folder.png");
    // The subfolder keeps the target from being an empty folder, and shows afterwards that the
    // failed write removed nothing from it.
    fs::create_directories(folder / "inside");
    // Still holds the message of the first failure, which would satisfy the check below by itself.
    error.clear();
    EXPECT_FALSE(writer.Write(*picture, folder.string(), &error));
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_FALSE(fs::exists(folder.string() + ".tmp"));
    fs::remove_all(folder);

    // An old file is replaced whole.
    const fs::path old = TempPath("old.png");
    // The unnamed stream closes at the end of the statement, so the old contents are on disk
    // before Write runs.
    std::ofstream(old) << "not a picture";
    ASSERT_TRUE(writer.Write(*picture, old.string(), &error)) << error;
    EXPECT_NE(LoadRgba(old), nullptr);
    fs::remove(old);
}

TEST(PngWriter, AWriteThatStopsPartWayIsAnErrorAndLeavesTheOldFileWhole) {
    // A file-size limit stands in for a full disk: writes stop after a few bytes. In a child process, so
    // the limit goes with it. One band, so the child starts no threads.
    const SurfacePtr picture = Picture(300, 15, SDL_PIXELFORMAT_RGBA32, 5);
    const fs::path folder = TempPath("full");
    fs::create_directories(folder);
    const fs::path target = folder / "shot.png";
    std::ofstream(target) << "old";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Passing the size limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write call fails with EFBIG instead, and the writer gets to handle the
        // error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        PngWriter writer;
        std::string error;
        // The verdict leaves the child as its exit status, since a failed expectation there would
        // not reach the parent's test results. Leaving through _exit also skips the exit handlers
        // and stream buffers copied from the parent.
        const bool written = writer.Write(*picture, target.string(), &error);
        ::_exit(!written && error == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail with EFBIG";
    std::vector<std::string> left;
    // Listing the folder finds a leftover under any name, not just the usual temporary one.
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"shot.png"});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    fs::remove_all(folder);
}

}  // namespace
