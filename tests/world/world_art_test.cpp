// The world's pictures where they meet: the far layers' copies and the blocks beside a hole must cover their
// ground completely at the sizes the game draws them, or the sky shows through as a thin line.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/PackedAtlas.h"
#include "support/HeadlessGame.h"
#include "support/Pixels.h"

namespace {

using testsupport::PixelAt;

const std::string kAssets = PIMOLY_ASSET_DIR;

// The part of the picture that must be opaque, as fractions of its size.
struct Area {
    float left, top, right, bottom;
};

// Raster scales of a world drawn 640, 720 and 1080 pixels high (80 px per unit, design art at 100 ppu).
constexpr float kScales[] = {0.8f, 0.9f, 1.35f};

int SeeThroughPixels(const std::string& file, Area area, float scale) {
    const auto source = engine::ImageSource::Load(file);
    if (!source) return -1;
    const int w = engine::PackedAtlas::PixelSize(source->designWidth(), scale);
    const int h = engine::PackedAtlas::PixelSize(source->designHeight(), scale);
    const engine::SurfacePtr image = source->Rasterise(w, h);
    if (!image) return -1;
    int count = 0;
    for (int y = static_cast<int>(area.top * h); y < static_cast<int>(area.bottom * h); ++y) {
        for (int x = static_cast<int>(area.left * w); x < static_cast<int>(area.right * w); ++x)
            count += PixelAt(*image, x, y).a < 255 ? 1 : 0;
    }
    return count;
}

TEST(WorldArt, TilesThatMeetCoverTheirGroundAtEveryDrawnSize) {
    struct Case {
        std::string file;
        Area area;
    };
    std::vector<Case> cases;
    for (const char* index : {"00", "01", "02", "03", "99"}) {
        // The far layer's two copies meet in the middle; below the hill tops it is ground all across.
        cases.push_back(
            {kAssets + "/textures/background/back_l_" + index + "_1.svg", {0.0f, 0.8f, 1.0f, 1.0f}});
    }
    for (const char* theme : {"normal", "dino", "fox", "tiger", "mirn"}) {
        // Beside a hole the edge block's cut-away side shows the pit from its surface down.
        const std::string folder = kAssets + "/atlas/atl_map_" + theme;
        cases.push_back({folder + "/block_r.svg", {0.85f, 0.3f, 1.0f, 1.0f}});
        cases.push_back({folder + "/block_l.svg", {0.0f, 0.3f, 0.15f, 1.0f}});
        cases.push_back({folder + "/hole.svg", {0.0f, 0.2f, 1.0f, 1.0f}});
    }
    for (const Case& c : cases) {
        for (const float scale : kScales) {
            EXPECT_EQ(SeeThroughPixels(c.file, c.area, scale), 0) << c.file << " at " << scale;
        }
    }
}

}  // namespace

namespace {

// The far layers' copies meet somewhere on screen at every shape; drawn 1:1 at rounded edges, a copy's
// soft last column would show the layer behind it as a one-pixel seam in the hills.
TEST(WorldArtOnScreen, TheHillsShowNoSeamWhereTheirCopiesMeetAtAnyShape) {
    for (const char* size : {"1136x640", "960x720", "1512x640"}) {
        SCOPED_TRACE(size);
        engine::AppOptions options;
        const std::string s(size);
        options.width = std::stoi(s.substr(0, s.find('x')));
        options.height = std::stoi(s.substr(s.find('x') + 1));
        testsupport::HeadlessGame game(options);
        ASSERT_TRUE(game.ok()) << game.error();
        const auto file = std::filesystem::temp_directory_path() /
                          ("pimoly-hills-" + std::to_string(::getpid()) + "-" + s + ".png");
        // Into a run, where the menu's panels no longer cover the hills.
        ASSERT_TRUE(game.Run("seconds 6"));
        ASSERT_TRUE(game.Run("click UIController/UI_Main/btn_start"));
        ASSERT_TRUE(game.Run("seconds 2"));
        ASSERT_TRUE(game.Run("screenshot " + file.string())) << game.lastError();
        engine::SurfacePtr shot(IMG_Load(file.string().c_str()));
        std::filesystem::remove(file);
        ASSERT_NE(shot, nullptr);
        engine::SurfacePtr rgba(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_NE(rgba, nullptr);
        std::vector<std::string> seams;
        // Rows through both hill layers, clear of the HUD, the runner and the ground.
        for (int y : {430, 470, 520}) {
            for (int x = 1; x + 1 < rgba->w; ++x) {
                const SDL_Color left = PixelAt(*rgba, x - 1, y);
                const SDL_Color here = PixelAt(*rgba, x, y);
                const SDL_Color right = PixelAt(*rgba, x + 1, y);
                const bool flatAround = left.r == right.r && left.g == right.g && left.b == right.b;
                if (flatAround && (std::abs(here.r - left.r) >= 3 || std::abs(here.g - left.g) >= 3))
                    seams.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        }
        EXPECT_TRUE(seams.empty()) << "seams at " << (seams.empty() ? "" : seams.front());
    }
}

}  // namespace
