// The runner's run cycle and its squash and stretch, read from the rasterised frames: the run shows
// distinct poses, every frame keeps the canvas and pivot the gameplay places, and the take-off stretch
// and landing squash pivot on the feet.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/animation/AnimatorController.h"
#include "platform/render/PackedAtlas.h"
#include "platform/render/SpriteAtlas.h"
#include "support/Pixels.h"

namespace {

// The opaque part of a frame, in pixels of its canvas (y down, bottom exclusive).
struct Extent {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Frame {
    std::vector<uint8_t> alpha;  // row by row
    Extent extent;
};

Frame Rasterise(const engine::Sprite& sprite) {
    const engine::PackedSprite packed = sprite.atlas().Packed(sprite, 1.0f);
    Frame f;
    if (!packed.page) return f;
    engine::SurfacePtr scratch;
    const SDL_Surface* pixels = packed.page->Pixels(packed.raster, scratch);
    if (!pixels) return f;
    const SDL_Surface& s = *pixels;
    const SDL_Rect r{0, 0, packed.rect.w, packed.rect.h};
    f.extent = {r.w, r.h, 0, 0};
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            const uint8_t a = testsupport::PixelAt(s, r.x + x, r.y + y).a;
            f.alpha.push_back(a);
            if (a < 128) continue;
            f.extent.left = std::min(f.extent.left, x);
            f.extent.top = std::min(f.extent.top, y);
            f.extent.right = std::max(f.extent.right, x + 1);
            f.extent.bottom = std::max(f.extent.bottom, y + 1);
        }
    }
    return f;
}

const engine::AnimatorState& State(const engine::AnimatorController& c, const char* name) {
    const int i = c.FindState(name);
    EXPECT_GE(i, 0) << name;
    return c.states()[static_cast<size_t>(std::max(i, 0))];
}

TEST(RunCycle, DistinctPosesOnOneCanvasAndSquashOnTheFeet) {
    struct Case {
        const char* set;
        bool hovers;  // Mirn: a double jump of its own
    };
    for (const Case c : {Case{"normal", false}, Case{"dino", false}, Case{"fox", false}, Case{"tiger", false},
                         Case{"mirn", true}}) {
        SCOPED_TRACE(c.set);
        const std::string name(c.set);
        auto controller = engine::AnimatorController::Load("animation/tamo/" + name + "/tamo_" + name);
        ASSERT_TRUE(controller);
        const engine::AnimatorState& walk = State(*controller, "walk");
        ASSERT_TRUE(walk.frames[0].sprite);
        const engine::Sprite& stand = *walk.frames[0].sprite;

        // Every frame sits on the object exactly as the first run frame does, so the runner's place and
        // its collider (sized for that canvas) mean the same in every pose.
        for (const engine::AnimatorState& s : controller->states()) {
            for (const engine::AnimationFrame& f : s.frames) {
                ASSERT_TRUE(f.sprite) << s.name << ": " << f.spriteName;
                EXPECT_EQ(f.sprite->designSize(), stand.designSize()) << f.spriteName;
                EXPECT_EQ(f.sprite->pivot(), stand.pivot()) << f.spriteName;
                EXPECT_EQ(f.sprite->pixelsPerUnit(), stand.pixelsPerUnit()) << f.spriteName;
            }
        }

        // A run cycle, not a two-pose shuffle: contact, down, passing and up at least.
        std::set<std::vector<uint8_t>> poses;
        for (const engine::AnimationFrame& f : walk.frames) poses.insert(Rasterise(*f.sprite).alpha);
        EXPECT_GE(poses.size(), 4u) << "distinct run poses";

        // Heights, not widths: tails, arms and wings reach out differently in every pose.
        const Extent run = Rasterise(stand).extent;
        ASSERT_GT(run.height(), 0);
        struct Pose {
            const char* state;
            float minHeight, maxHeight;  // against the first run frame
        };
        std::vector<Pose> squashes = {{"jumpready", 1.05f, 1.3f}, {"landing", 0.0f, 0.92f}};
        if (c.hovers) squashes.push_back({"mirnjump", 1.05f, 1.3f});
        for (const Pose& p : squashes) {
            SCOPED_TRACE(p.state);
            const Extent e = Rasterise(*State(*controller, p.state).frames[0].sprite).extent;
            EXPECT_GE(e.height(), run.height() * p.minHeight);
            EXPECT_LE(e.height(), run.height() * p.maxHeight);
            // Scaled about the feet: the soles stay on the ground line instead of floating or sinking.
            // Mirn hovers and bobs, so its lowest point has no fixed line.
            if (!c.hovers) {
                EXPECT_NEAR(e.bottom, run.bottom, 2);
            }
        }

        // A squash is a beat, not a pause: the landing hands back to the run within about 0.1 s.
        EXPECT_LE(State(*controller, "landing").length, 0.12f);
    }
}

}  // namespace
