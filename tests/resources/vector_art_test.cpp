// The shipped vector art must rasterise to the same pixels every time. The SVG rasteriser that comes with
// SDL_image draws some shapes (the last dash of a dashed stroke) from memory it never wrote, so a picture
// can change from run to run with whatever the heap held: a faint stray line in one screenshot of three.
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/PackedAtlas.h"

namespace {

namespace fs = std::filesystem;

// While alive, every block SDL hands out (and every part a reallocation adds) is filled with one byte, so
// that pixels made from unwritten memory come out differently under two fillings. SDL's own allocator is
// the C library's, so blocks from before and after the swap may be freed and grown by either.
class FilledAllocations {
  public:
    explicit FilledAllocations(unsigned char fill) {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        fill_ = fill;
        SDL_SetMemoryFunctions(Malloc, calloc_, Realloc, free_);
    }
    ~FilledAllocations() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    FilledAllocations(const FilledAllocations&) = delete;
    FilledAllocations& operator=(const FilledAllocations&) = delete;

  private:
    static void* Malloc(size_t size) {
        void* p = malloc_(size);
        if (p) std::memset(p, fill_, size);
        return p;
    }
    static void* Realloc(void* old, size_t size) {
        const size_t kept = old ? malloc_usable_size(old) : 0;
        void* p = realloc_(old, size);
        if (p && size > kept) std::memset(static_cast<unsigned char*>(p) + kept, fill_, size - kept);
        return p;
    }

    static inline SDL_malloc_func malloc_ = nullptr;
    static inline SDL_calloc_func calloc_ = nullptr;
    static inline SDL_realloc_func realloc_ = nullptr;
    static inline SDL_free_func free_ = nullptr;
    static inline unsigned char fill_ = 0;
};

std::vector<unsigned char> Pixels(const SDL_Surface& image) {
    std::vector<unsigned char> out;
    const auto* rows = static_cast<const unsigned char*>(image.pixels);
    for (int y = 0; y < image.h; ++y) {
        const unsigned char* row = rows + static_cast<ptrdiff_t>(y) * image.pitch;
        out.insert(out.end(), row, row + static_cast<ptrdiff_t>(image.w) * 4);
    }
    return out;
}

TEST(VectorArt, EveryPictureRasterisesTheSameWhateverMemoryTheRasteriserIsGiven) {
    {
        // The fillings reach SDL's allocations at all, or the comparison below would prove nothing.
        FilledAllocations filled(0x3F);
        auto* probe = static_cast<unsigned char*>(SDL_malloc(64));
        ASSERT_NE(probe, nullptr);
        const bool reached = std::all_of(probe, probe + 64, [](unsigned char b) { return b == 0x3F; });
        SDL_free(probe);
        ASSERT_TRUE(reached);
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(PIMOLY_ASSET_DIR)) {
        if (entry.is_regular_file() && entry.path().extension() == ".svg") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    // 0.0f, about 0.75f and a NaN where the rasteriser reads a float it never wrote.
    constexpr unsigned char kFillings[] = {0x00, 0x3F, 0xFF};
    for (const fs::path& file : files) {
        SCOPED_TRACE(fs::relative(file, PIMOLY_ASSET_DIR).string());
        const auto source = engine::ImageSource::Load(file);
        ASSERT_TRUE(source.has_value());
        // The size a screen 640 pixels high draws it at.
        const int w = engine::PackedAtlas::PixelSize(source->designWidth(), 0.8f);
        const int h = engine::PackedAtlas::PixelSize(source->designHeight(), 0.8f);
        std::vector<unsigned char> first;
        for (const unsigned char fill : kFillings) {
            FilledAllocations filled(fill);
            const engine::SurfacePtr image = source->Rasterise(w, h);
            ASSERT_NE(image, nullptr);
            if (first.empty()) {
                first = Pixels(*image);
            } else {
                EXPECT_TRUE(Pixels(*image) == first) << "pixels differ with memory filled with " << int{fill};
            }
        }
    }
}

}  // namespace
