// Sprites drawn from rasters of the size they are drawn at: when a new size is rasterised, when it is
// stretched instead, and pages whose pixels a window's textures hold.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageSource.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "support/Pixels.h"

namespace engine {
namespace {

using testsupport::PixelAt;

// Fine vertical stripes on an opaque ground: any stretch blends neighbouring stripes, so only a 1:1 copy
// of a raster of the drawn size gives back its exact pixels.
constexpr const char* kStripes =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"40\" viewBox=\"0 0 60 40\">"
    "<rect width=\"60\" height=\"40\" fill=\"#204080\"/>"
    "<rect x=\"3\" width=\"3\" height=\"40\" fill=\"#f0c020\"/><rect x=\"10\" width=\"2\" height=\"40\" "
    "fill=\"#f0c020\"/><rect x=\"17\" width=\"5\" height=\"40\" fill=\"#20d060\"/><rect x=\"29\" width=\"1\" "
    "height=\"40\" fill=\"#ffffff\"/><rect x=\"41\" width=\"7\" height=\"40\" fill=\"#f04040\"/>"
    "<rect y=\"30\" width=\"60\" height=\"3\" fill=\"#000000\"/></svg>";

class StripesAtlas {
  public:
    // A folder of its own per test: tests run side by side.
    StripesAtlas()
        : folder_(std::filesystem::path(testing::TempDir()) /
                  ("raster_stripes_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "stripes.svg") << kStripes;
        std::ofstream(folder_ / "other.svg") << kStripes;
    }
    ~StripesAtlas() { std::filesystem::remove_all(folder_); }
    std::shared_ptr<SpriteAtlas> Load() const { return SpriteAtlas::LoadFolder(folder_.string()); }
    std::string file() const { return (folder_ / "stripes.svg").string(); }

  private:
    std::filesystem::path folder_;
};

// The box of pixels that are not the background.
SDL_Rect DrawnBox(const SDL_Surface& pixels) {
    int left = pixels.w, top = pixels.h, right = -1, bottom = -1;
    for (int y = 0; y < pixels.h; ++y) {
        for (int x = 0; x < pixels.w; ++x) {
            const SDL_Color c = PixelAt(pixels, x, y);
            if (c.r == 0 && c.g == 0 && c.b == 0) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Pixels inside `box` that are not the raster's own, where the raster is opaque.
int PixelsOffTheRaster(const SDL_Surface& pixels, const SDL_Rect& box, const SDL_Surface& raster) {
    int off = 0;
    for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
            const SDL_Color want = PixelAt(raster, x, y);
            const SDL_Color got = PixelAt(pixels, box.x + x, box.y + y);
            if (want.a == 255 && (want.r != got.r || want.g != got.g || want.b != got.b)) ++off;
        }
    }
    return off;
}

class SpriteRasterTest : public testing::Test {
  protected:
    SpriteRasterTest() {
        auto* object = world.CreateGameObject("camera");
        object->SetTag(Camera::kMainCameraTag);
        camera = object->AddComponent<Camera>();
        camera->orthographicSize = 2.0f;  // 400 × 200 output: 50 px per unit
    }

    SpriteRenderer* AddSprite(std::string_view name, Vector3 position, float scale = 1.0f) {
        auto* object = world.CreateGameObject(std::string(name));
        object->SetLocalPosition(position);
        object->SetLocalScale({scale, scale, 1});
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->SetSprite(atlas.get(), name);
        return renderer;
    }

    // Steps the world a frame and draws it; `background` as a window's frames draw.
    const RasterFrame& Frame(RenderDevice& device, bool background = false) {
        world.Step(1.0 / 60.0);
        render->Render(world, device, background);
        return render->lastRasterFrame();
    }

    StripesAtlas folder;
    World world;
    RenderSystem* render = world.AddSystem(std::make_unique<RenderSystem>());
    Camera* camera = nullptr;
    std::shared_ptr<SpriteAtlas> atlas = folder.Load();
};

struct Overlaid : Overlay {
    const Sprite* sprite = nullptr;
    Rect rect;
    void DrawOverlay(RenderContext& context) override { context.DrawSprite(sprite, rect); }
};

TEST_F(SpriteRasterTest, ASpriteDrawnAtAStableSizeIsCopiedFromARasterOfExactlyThatSize) {
    ASSERT_NE(atlas, nullptr);
    const auto source = ImageSource::Load(folder.file());
    ASSERT_TRUE(source);
    struct Case {
        const char* what;
        float objectScale;  // a world sprite, 30 × 20 px at scale 1
        Rect uiRect;        // or a UI image in logical pixels (640 high: 0.3125 output px each)
    };
    const Case cases[] = {
        {"world sprite at an object scale", 2.37f, {}},
        {"world sprite at its natural size", 1.0f, {}},
        {"UI image sized by layout", 0.0f, {101.3f, 170.9f, 283.7f, 161.1f}},
    };
    for (const Case& c : cases) {
        SpriteRenderer* sprite = c.objectScale > 0.0f ? AddSprite("stripes", {0.13f, 0.07f}) : nullptr;
        Overlaid ui;
        if (!sprite) {
            ui.sprite = atlas->Get("stripes").get();
            ui.rect = {c.uiRect.x, c.uiRect.y, 60 / 0.3125f, 40 / 0.3125f};  // its natural size first
            render->AddOverlay(ui);
        }
        OffscreenTarget target(400, 200);
        Frame(target.device());
        // Then a size it has no raster of, which it keeps.
        if (sprite) {
            sprite->gameObject().SetLocalScale({c.objectScale, c.objectScale, 1});
        } else {
            ui.rect = c.uiRect;
        }
        if (c.objectScale != 1.0f) {
            EXPECT_EQ(Frame(target.device()).stretched, 1) << c.what << ": a new size is not trusted at once";
        }
        int frames = 1;
        while (Frame(target.device()).exact != 1 && frames < 16) ++frames;
        EXPECT_LE(frames, 2 * SpriteAtlas::kStableFrames) << c.what;
        const RasterFrame& last = Frame(target.device());
        EXPECT_EQ(last.exact, 1) << c.what;
        EXPECT_EQ(last.stretched, 0) << c.what;
        EXPECT_EQ(last.rasterised, 0) << c.what;

        const SDL_Surface& pixels = target.Pixels();
        const SDL_Rect box = DrawnBox(pixels);
        const SurfacePtr raster = source->Rasterise(box.w, box.h);
        ASSERT_NE(raster, nullptr);
        EXPECT_EQ(PixelsOffTheRaster(pixels, box, *raster), 0)
            << c.what << ", drawn " << box.w << "x" << box.h;

        if (sprite) world.Destroy(&sprite->gameObject());
        render->RemoveOverlay(ui);
        world.Step(1.0 / 60.0);
    }
}

TEST_F(SpriteRasterTest, AnAnimatingScaleIsStretchedAndNeverRasterisedFrameAfterFrame) {
    ASSERT_NE(atlas, nullptr);
    struct Case {
        const char* what;
        std::function<float(int)> scale;  // by frame
        int frames;
    };
    const Case cases[] = {
        {"a pop-in from nothing", [](int f) { return std::min(1.0f, 0.02f + f / 20.0f); }, 30},
        {"a grow", [](int f) { return 1.0f + f / 40.0f; }, 120},
        {"a slow pulse", [](int f) { return 1.2f + 0.2f * std::sin(f * 0.05f); }, 300},
        {"a fast pulse", [](int f) { return 1.0f + 0.3f * std::sin(f * 0.6f); }, 300},
    };
    for (const Case& c : cases) {
        // A fresh atlas each time, so that no raster is left from the case before.
        atlas = folder.Load();
        SpriteRenderer* sprite = AddSprite("stripes", {0, 0}, c.scale(0));
        OffscreenTarget target(400, 200);
        int rasters = 0;
        int stretched = 0;
        bool madeLastFrame = false;
        for (int f = 0; f < c.frames; ++f) {
            sprite->gameObject().SetLocalScale({c.scale(f), c.scale(f), 1});
            const RasterFrame& frame = Frame(target.device());
            stretched += frame.stretched;
            rasters += frame.rasterised;
            EXPECT_FALSE(madeLastFrame && frame.rasterised > 0) << c.what << ", frame " << f;
            madeLastFrame = frame.rasterised > 0;
        }
        EXPECT_GT(stretched, 0) << c.what;
        EXPECT_LE(rasters, 2 + c.frames / static_cast<int>(SpriteAtlas::kRasterCooldownFrames)) << c.what;
        world.Destroy(&sprite->gameObject());
        world.Step(1.0 / 60.0);
    }
}

TEST_F(SpriteRasterTest, ManySizesAtOnceKeepAFewRastersAndDrawEveryOne) {
    ASSERT_NE(atlas, nullptr);
    // Particles: one sprite at twenty sizes in one frame, the first frame drawn.
    for (int i = 0; i < 20; ++i) AddSprite("stripes", {-3.0f + 0.3f * i, 0}, 0.4f + 0.05f * i);
    OffscreenTarget target(400, 200);
    for (int f = 0; f < 3; ++f) {
        const RasterFrame& frame = Frame(target.device());
        EXPECT_EQ(frame.exact + frame.stretched, 20);
        EXPECT_LE(frame.rasterised, f == 0 ? static_cast<int>(SpriteAtlas::kRastersPerSprite) : 1);
    }
}

// The software renderer of a window on the dummy video driver: a device that keeps its textures.
class DummyWindow {
  public:
    DummyWindow(int width, int height) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    ~DummyWindow() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h) return false;
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            const SDL_Color p = PixelAt(a, x, y);
            const SDL_Color q = PixelAt(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    }
    return true;
}

TEST_F(SpriteRasterTest, PagesLetGoOfPixelsAWindowHoldsAndOtherDevicesRasteriseThemAgain) {
    ASSERT_NE(atlas, nullptr);
    DummyWindow window(400, 200);
    ASSERT_NE(window.renderer(), nullptr) << SDL_GetError();
    // Edges on whole pixels, so that the drawn size is the raster asked for below.
    SpriteRenderer* first = AddSprite("stripes", {-2.01f, 0}, 1.7f);
    RenderDevice windowDevice(window.renderer());
    ASSERT_TRUE(windowDevice.pageTextures().releasesPixels());
    Frame(windowDevice);
    const PackedSprite drawn = atlas->Packed(*first->sprite, 1.7f * 0.5f);
    ASSERT_NE(drawn.page, nullptr);
    EXPECT_FALSE(drawn.page->keepsPixels(drawn.raster)) << "the window's texture has them";

    // A raster added to the page after the window's texture was made reaches that texture too.
    AddSprite("other", {2.01f, 0}, 1.3f);
    Frame(windowDevice);
    const PackedSprite added = atlas->Packed(*atlas->Get("other"), 1.3f * 0.5f);
    EXPECT_EQ(added.page, drawn.page) << "packed onto the same page";
    EXPECT_FALSE(added.page->keepsPixels(added.raster));
    SurfacePtr windowPixels(SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, windowPixels->pixels,
                                   windowPixels->pitch),
              0);

    // A screenshot after that rasterises both again, and draws what the window drew.
    OffscreenTarget again(400, 200);
    EXPECT_FALSE(again.device().pageTextures().releasesPixels());
    render->Render(world, again.device());
    EXPECT_TRUE(SamePixels(again.Pixels(), *windowPixels));
    EXPECT_FALSE(drawn.page->keepsPixels(drawn.raster)) << "nothing is kept for the screenshot";

    // The same scene from an atlas whose pixels were never let go.
    atlas = folder.Load();
    for (const char* name : {"stripes", "other"}) {
        world.Find(name)->GetComponent<SpriteRenderer>()->SetSprite(atlas.get(), name);
    }
    // Drawn as a screenshot is, a while after the last frame drawn: every size is rasterised at once.
    world.Step(1.0 / 60.0);
    world.Step(1.0 / 60.0);
    OffscreenTarget kept(400, 200);
    render->Render(world, kept.device());
    ASSERT_TRUE(render->lastRasterFrame().oneOff);
    EXPECT_TRUE(SamePixels(again.Pixels(), kept.Pixels()));
    EXPECT_EQ(DrawnBox(kept.Pixels()).w, 320 - 74) << "both sprites drawn";
}

TEST_F(SpriteRasterTest, AWindowLetsGoOfTexturesLeftIdleAndMakesThemAgainWhenTheyShow) {
    ASSERT_NE(atlas, nullptr);
    DummyWindow window(400, 200);
    ASSERT_NE(window.renderer(), nullptr) << SDL_GetError();
    RenderDevice windowDevice(window.renderer());
    SpriteRenderer* sprite = AddSprite("stripes", {-2.01f, 0}, 1.7f);
    auto* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
    label->SetText("Score 123");
    label->gameObject().SetLocalPosition({1.5f, 0});
    const auto readPixels = [&] {
        SurfacePtr pixels(SDL_CreateRGBSurfaceWithFormat(0, 400, 200, 32, SDL_PIXELFORMAT_RGBA32));
        EXPECT_EQ(SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels,
                                       pixels->pitch),
                  0);
        return pixels;
    };
    Frame(windowDevice);
    const SurfacePtr before = readPixels();
    ASSERT_EQ(windowDevice.pageTextures().size(), 1u);
    ASSERT_EQ(windowDevice.texts().size(), 1u);
    const PackedSprite drawn = atlas->Packed(*sprite->sprite, 1.7f * 0.5f);
    ASSERT_FALSE(drawn.page->keepsPixels(drawn.raster)) << "the window's texture has them";

    // A screen hidden for a while: its textures go, though its sprites and their pages stay.
    sprite->gameObject().SetActive(false);
    label->gameObject().SetActive(false);
    const uint64_t idle = std::max(PageTextureCache::kIdleFrames, TextCache::kIdleFrames);
    for (uint64_t f = 0; f < idle + 16; ++f) Frame(windowDevice);
    EXPECT_EQ(windowDevice.pageTextures().size(), 0u);
    EXPECT_EQ(windowDevice.texts().size(), 0u);

    // Shown again, it is drawn the same, from pixels made again from the source.
    sprite->gameObject().SetActive(true);
    label->gameObject().SetActive(true);
    const RasterFrame& again = Frame(windowDevice);
    EXPECT_EQ(again.rasterised, 0) << "the sprite's rasters are still on their page";
    EXPECT_EQ(windowDevice.pageTextures().size(), 1u);
    EXPECT_TRUE(SamePixels(*readPixels(), *before));
    EXPECT_GT(DrawnBox(*before).w, 0);
}

TEST_F(SpriteRasterTest, AWindowDrawsABigNewPictureFromAStandInUntilTheWorkersHaveRasterisedIt) {
    ASSERT_NE(atlas, nullptr);
    const auto source = ImageSource::Load(folder.file());
    ASSERT_TRUE(source);
    struct Case {
        const char* what;
        bool laterFramesWait;  // a frame that cannot wait for the workers (a screenshot, a headless run)
    };
    const Case cases[] = {{"window frames", false}, {"a frame that takes the pending raster", true}};
    for (const Case& c : cases) {
        atlas = folder.Load();
        OffscreenTarget target(400, 200);
        Frame(target.device(), true);  // the first frame is a one-off, rasterising everything at once
        // 600 px per unit: the sprite's own size is 360 × 240 pixels, past the size left to the workers.
        camera->orthographicSize = 1.0f / 6.0f;
        SpriteRenderer* sprite = AddSprite("stripes", {0, 0});
        const RasterFrame first = Frame(target.device(), true);
        EXPECT_EQ(first.rasterised, 1) << c.what << ": only the stand-in at once";
        EXPECT_EQ(first.stretched, 1) << c.what;
        EXPECT_EQ(first.exact, 0) << c.what;
        EXPECT_GT(DrawnBox(target.Pixels()).w, 0) << c.what << ": the stand-in is drawn";

        int frames = 1;
        while (Frame(target.device(), !c.laterFramesWait).exact != 1 && frames < 2000) {
            ++frames;
            SDL_Delay(1);
        }
        if (c.laterFramesWait) {
            EXPECT_EQ(frames, 1) << c.what;
        }
        // 360 wide in the 400 of the target, 240 high of which the middle 200 are on it.
        const SDL_Surface& pixels = target.Pixels();
        const SDL_Rect onTarget = DrawnBox(pixels);
        ASSERT_EQ(onTarget.w, 360) << c.what;
        ASSERT_EQ(onTarget.h, 200) << c.what;
        const SurfacePtr raster = source->Rasterise(360, 240);
        ASSERT_NE(raster, nullptr);
        SurfacePtr part(SDL_CreateRGBSurfaceWithFormat(0, 360, 200, 32, SDL_PIXELFORMAT_RGBA32));
        SDL_SetSurfaceBlendMode(raster.get(), SDL_BLENDMODE_NONE);
        SDL_Rect middle{0, 20, 360, 200};
        ASSERT_EQ(SDL_BlitSurface(raster.get(), &middle, part.get(), nullptr), 0);
        EXPECT_EQ(PixelsOffTheRaster(pixels, onTarget, *part), 0) << c.what << ": drawn 1:1 once made";
        world.Destroy(&sprite->gameObject());
        world.Step(1.0 / 60.0);
    }
}

}  // namespace
}  // namespace engine
