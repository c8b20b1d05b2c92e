// The world's pictures where they meet: the far layers' copies and the blocks beside a hole must cover their
// ground completely at the sizes the game draws them, or the sky shows through as a thin line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/ImageSource.h"
#include "platform/render/PackedAtlas.h"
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
