// Rendering through the software renderer: screenshots of known scenes, checked pixel by pixel.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageSource.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlTypes.h"
#include "platform/render/ShelfPacker.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "support/Pixels.h"
#include "support/TestData.h"

namespace engine {
namespace {

using testsupport::PixelAt;

// The tests below rely on three sprites in this folder: red_square, 1 × 1 unit with a centred
// pivot; blue_circle, 1 × 1 with its pivot in the middle of its left edge; and stripes, 2 × 1 and
// centred, yellow on the left and cyan on the right.
const std::string kBasicAtlas = testsupport::TestDataPath("atlas/basic");

// Compares red, green and blue, each within the tolerance, and ignores alpha. The default of 4
// leaves room for rounding in blending and scaling. The result type lets a failed expectation
// print both colours.
testing::AssertionResult Near(SDL_Color actual, SDL_Color expected, int tolerance = 4) {
    auto off = [&](Uint8 a, Uint8 e) { return std::abs(int(a) - int(e)) > tolerance; };
    if (!off(actual.r, expected.r) && !off(actual.g, expected.g) && !off(actual.b, expected.b)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "), expected ("
           << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ")";
}

// The area is clipped to the surface, so a rectangle that reaches past an edge is allowed and one
// wholly outside counts 0.
int CountPixels(const SDL_Surface& surface, SDL_Rect area, const std::function<bool(SDL_Color)>& match) {
    int count = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, surface.h); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, surface.w); ++x) {
            count += match(PixelAt(surface, x, y)) ? 1 : 0;
        }
    }
    return count;
}

SDL_Rect Whole(const SDL_Surface& s) {
    return {0, 0, s.w, s.h};
}

// Recognises the placeholder drawn for a missing sprite. No other colour used in these scenes
// passes all three limits.
bool IsMagenta(SDL_Color c) {
    return c.r > 200 && c.g < 60 && c.b > 200;
}

constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kBlue{0, 0, 255, 255};
constexpr SDL_Color kYellow{255, 255, 0, 255};
constexpr SDL_Color kCyan{0, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};

// Gives each test a fresh world with a render system and the basic atlas. The helpers return raw
// pointers to components that belong to objects of the world, so they are good only while those
// objects live.
class RenderTest : public testing::Test {
  protected:
    Camera* AddCamera(float orthographicSize, Color background, Vector3 position = {}) {
        auto* object = world.CreateGameObject("camera");
        object->SetTag(Camera::kMainCameraTag);
        object->SetLocalPosition(position);
        auto* camera = object->AddComponent<Camera>();
        camera->orthographicSize = orthographicSize;
        camera->backgroundColor = background;
        return camera;
    }

    // The name serves both as the object's name and as the key into the atlas. A name the atlas
    // doesn't have leaves the renderer with a null sprite, which MissingSpritesDrawAPlaceholder
    // uses.
    SpriteRenderer* AddSprite(std::string_view name, Vector3 position, int order = 0) {
        auto* object = world.CreateGameObject(std::string(name));
        object->SetLocalPosition(position);
        auto* renderer = object->AddComponent<SpriteRenderer>();
        renderer->SetSprite(atlas.get(), name);
        renderer->sortingOrder = order;
        return renderer;
    }

    const SDL_Surface& Render(OffscreenTarget& target) {
        render->Render(world, target.device());
        return target.Pixels();
    }

    World world;
    // Must stay below world: members are initialised in the order they are declared, and this one
    // calls into it. The world takes ownership, and the pointer is kept for direct calls.
    RenderSystem* render = world.AddSystem(std::make_unique<RenderSystem>());
    // Null when the folder can't be loaded, so tests that draw sprites assert it before anything
    // else.
    std::shared_ptr<SpriteAtlas> atlas = SpriteAtlas::LoadFolder(kBasicAtlas);
};

// 400×200 output, half height 2: 50 px per unit, world (x, y) at pixel (200 + 50x, 100 - 50y).
TEST_F(RenderTest, ScreenshotOfAKnownScene) {
    ASSERT_NE(atlas, nullptr);
    const Color background = Color::FromRgba8(51, 153, 51);
    AddCamera(2.0f, background);
    AddSprite("blue_circle", {0, 0}, 1);  // created first, drawn over the red square by its order
    AddSprite("red_square", {0, 0}, 0);
    // Half of (255, 0, 0) over half of (51, 153, 51) gives about (153, 77, 26), the value probed
    // at pixel (75, 100).
    AddSprite("red_square", {-2.5f, 0})->color = {1, 1, 1, 0.5f};
    // Centred at pixel (325, 50) and 100 px wide, so it covers x from 275 to 375. The probes at
    // 290, 360 and 380 fall in its left half, in its right half and past it.
    AddSprite("stripes", {2.5f, 1});
    AddSprite("red_square", {2.5f, -1})->SetEnabled(false);
    // The pivot on the left edge puts the circle at x 125 to 175, exactly where the next square
    // lies with its centred pivot. Only the drawing order can then decide the colour at (150, 25).
    AddSprite("blue_circle", {-1.5f, 1.5f}, 5);
    AddSprite("red_square", {-1.0f, 1.5f}, 5);  // same order, created later: on top

    OffscreenTarget target(400, 200);
    ASSERT_TRUE(target.valid());
    render->Render(world, target.device());
    const std::string path = testing::TempDir() + "render_scene.png";
    ASSERT_TRUE(target.SavePng(path));
    SurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A PNG may load in another pixel layout than the one it was saved from, so it is brought to
    // one fixed format before it is probed.
    SurfacePtr image(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    ASSERT_EQ(image->w, 400);
    ASSERT_EQ(image->h, 200);

    const SDL_Color bg{51, 153, 51, 255};
    struct Probe {
        int x, y;
        SDL_Color expected;
        const char* what;
    };
    // The square at the origin covers x from 175 to 225 and the circle 200 to 250, so 187, 212 and
    // 237 hit the square alone, the overlap and the circle alone. The point (247, 78) is 22 px
    // from the circle's centre on both axes, about 31 px away against a radius of 25.
    const Probe probes[] = {
        {5, 5, bg, "background"},
        {187, 100, kRed, "red square, left of the circle"},
        {212, 100, kBlue, "circle over the square"},
        {237, 100, kBlue, "circle past the square (pivot at its left edge)"},
        {247, 78, bg, "outside the circle, inside its box"},
        {170, 100, bg, "just left of the square"},
        {75, 100, {153, 77, 26, 255}, "half-transparent red over the background"},
        {290, 50, kYellow, "left half of the png, 2 units wide at 20 px per unit"},
        {360, 50, kCyan, "right half of the png"},
        {380, 50, bg, "past the png"},
        {325, 150, bg, "disabled sprite"},
        {150, 25, kRed, "equal order: the later one on top"},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(Near(PixelAt(*image, p.x, p.y), p.expected)) << p.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(RenderTest, FlipAndNegativeScaleMirrorAboutThePivot) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(2.0f, Color::Black());
    SpriteRenderer* stripes = AddSprite("stripes", {0, 1});
    SpriteRenderer* circle = AddSprite("blue_circle", {0, -1});  // pivot on its left edge
    struct Case {
        bool flipX;
        float scaleX;
        SDL_Color left, right;  // the stripes' halves
        bool circleOnLeft;
    };
    // The flip and the negative scale each mirror the sprite, so together they cancel: the last
    // row expects the same picture as the first. The centred stripes swap halves in place, while
    // the circle swings from x 200..250 to 150..200 around its pivot.
    const Case cases[] = {
        {false, 1, kYellow, kCyan, false},
        {true, 1, kCyan, kYellow, true},
        {false, -1, kCyan, kYellow, true},
        {true, -1, kYellow, kCyan, false},
    };
    OffscreenTarget target(400, 200);
    for (const Case& c : cases) {
        for (SpriteRenderer* r : {stripes, circle}) {
            r->flipX = c.flipX;
            r->gameObject().SetLocalScale({c.scaleX, 1, 1});
        }
        const SDL_Surface& pixels = Render(target);
        const std::string what = "flipX " + std::to_string(c.flipX) + ", scale " + std::to_string(c.scaleX);
        EXPECT_TRUE(Near(PixelAt(pixels, 160, 50), c.left)) << what;
        EXPECT_TRUE(Near(PixelAt(pixels, 240, 50), c.right)) << what;
        EXPECT_TRUE(Near(PixelAt(pixels, 175, 150), c.circleOnLeft ? kBlue : kBlack)) << what;
        EXPECT_TRUE(Near(PixelAt(pixels, 225, 150), c.circleOnLeft ? kBlack : kBlue)) << what;
    }
}

TEST_F(RenderTest, SpritesAreRasterisedAtTheSizeTheyAreDrawn) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(3.2f, Color::Black());
    AddSprite("red_square", {0, 0});
    const auto square = atlas->Get("red_square");
    struct Case {
        int outputHeight;
        int expectedPixels;  // 100 design px, 1 unit, at outputHeight / 6.4 px per unit
    };
    for (const Case c : {Case{320, 50}, Case{800, 125}}) {
        // At 320 px high a unit takes 320 / 6.4 = 50 px, and with 100 design pixels per unit the
        // scale is 0.5. At 800 px it is 125 px and 1.25.
        const float scale = static_cast<float>(c.outputHeight) / 6.4f / square->pixelsPerUnit();
        const PackedSprite packed = atlas->Packed(*square, scale);
        ASSERT_NE(packed.page, nullptr);
        EXPECT_EQ(packed.rect.w, c.expectedPixels);
        EXPECT_EQ(packed.rect.h, c.expectedPixels);

        OffscreenTarget target(c.outputHeight, c.outputHeight);
        const SDL_Surface& pixels = Render(target);
        // Counts along the middle row, which crosses the square. The cut at half brightness and
        // the allowance of one pixel absorb edges that are blended with the black background.
        const int redInRow = CountPixels(pixels, {0, c.outputHeight / 2, pixels.w, 1},
                                         [](SDL_Color p) { return p.r > 128 && p.g < 128; });
        EXPECT_NEAR(redInRow, c.expectedPixels, 1) << "at " << c.outputHeight << " px high";
    }
}

TEST_F(RenderTest, TouchingSpritesLeaveNoSeamAtAnySubPixelOffset) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(3.2f, Color::Black());
    SpriteRenderer* left = AddSprite("red_square", {0, 0});
    SpriteRenderer* right = AddSprite("red_square", {1, 0});
    OffscreenTarget target(356, 200);  // 31.25 px per unit: edges fall between pixels
    // At 31.25 px per unit these move the shared edge by 0 to about 0.9 px, for example 0.0166 by
    // 0.52 px, so it meets the pixel grid in different places.
    for (const float offset : {0.0f, 0.0071f, 0.013f, 0.0166f, 0.021f, 0.029f}) {
        left->gameObject().SetLocalPosition({offset, 0});
        right->gameObject().SetLocalPosition({1 + offset, 0});
        const SDL_Surface& pixels = Render(target);
        int first = -1, last = -1, red = 0;
        for (int x = 0; x < pixels.w; ++x) {
            // Nearly full red is required, so a pixel on the joint that lets some of the black
            // background through counts as a gap.
            if (PixelAt(pixels, x, 100).r < 250) continue;
            if (first < 0) first = x;
            last = x;
            ++red;
        }
        // Red pixels without a hole number exactly last - first + 1. With no red at all this
        // compares 0 with 1, so an empty picture fails too.
        EXPECT_EQ(red, last - first + 1) << "a gap between the squares at offset " << offset;
        // Two squares of 31.25 px make 62.5 px, so 62 or 63 full pixels are accepted.
        EXPECT_NEAR(red, 62.5, 1) << "at offset " << offset;
    }
}

TEST(ShelfPacker, ManyRectanglesFillSeveralPagesWithoutOverlap) {
    constexpr int kPage = 2048;
    ShelfPacker packer(kPage, 1);
    struct Placed {
        ShelfPacker::Placement at;
        int w, h;
    };
    std::vector<Placed> placed;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so the same rectangles come on every run and platform;
    // the unsigned arithmetic wraps by definition. The low eight bits are dropped because they
    // repeat with short periods. Results run from 1 to range, so no side is zero.
    auto next = [&](int range) {
        seed = seed * 1664525u + 1013904223u;
        return 1 + static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 600; ++i) {
        const int w = next(300);
        const int h = next(300);
        placed.push_back({packer.Insert(w, h), w, h});
    }
    placed.push_back({packer.Insert(3000, 40), 3000, 40});  // wider than a page: a page of its own

    // Sides average about 150 px, so 600 rectangles cover some 13.6 million pixels, more than
    // three pages of 2048 × 2048, which hold 4.2 million each.
    EXPECT_GT(packer.pageCount(), 2);
    EXPECT_EQ(placed.back().at.x, 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        // Read after the last insertion, when the used sizes are final.
        const ShelfPacker::Size used = packer.UsedSize(a.at.page);
        EXPECT_LE(a.at.x + a.w, used.width) << i;
        EXPECT_LE(a.at.y + a.h, used.height) << i;
        // The oversized rectangle is exempt from the page limit. For all the others this also
        // proves that none was put on its page, whose used width is at least 3000.
        if (a.w <= kPage) {
            EXPECT_LE(used.width, kPage);
            EXPECT_LE(used.height, kPage);
        }
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& b = placed[j];
            if (a.at.page != b.at.page) continue;
            // Padding included: no two images touch.
            const bool apart = a.at.x + a.w + 1 <= b.at.x || b.at.x + b.w + 1 <= a.at.x ||
                               a.at.y + a.h + 1 <= b.at.y || b.at.y + b.h + 1 <= a.at.y;
            ASSERT_TRUE(apart) << "rectangles " << i << " and " << j << " overlap";
        }
    }
}

// A folder that lasts as long as the object. Leftovers of an earlier run with the same name are
// cleared first, so a test sees exactly the files it wrote, and the destructor removes the folder
// even when an assertion ends the test early.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name) : path_(std::filesystem::path(testing::TempDir()) / name) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    void Write(const std::string& file, const std::string& content) const {
        // Binary mode writes the bytes unchanged, and the unnamed stream closes with the
        // statement, so the file is complete when Write returns.
        std::ofstream(path_ / file, std::ios::binary) << content;
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

TEST(SpriteAtlas, EverySpriteLandsOnItsOwnPixelsAcrossPages) {
    TempFolder folder("atlas_many");
    constexpr int kCount = 200;
    constexpr int kSide = 180;  // 200 of these need more than one 2048 page
    // Red equals the index, which stays below 200, so no two sprites share a colour and a mix-up
    // shows.
    auto colorOf = [](int i) { return SDL_Color{Uint8(i), Uint8(255 - i), Uint8((i * 7) % 256), 255}; };
    for (int i = 0; i < kCount; ++i) {
        const SDL_Color c = colorOf(i);
        // Room for the hash sign, six hex digits and the terminating zero.
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", c.r, c.g, c.b);
        folder.Write(
            "s" + std::to_string(i) + ".svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"180\" height=\"180\"><rect width=\"180\" "
            "height=\"180\" fill=\"" +
                std::string(fill) + "\"/></svg>");
    }
    auto atlas = SpriteAtlas::LoadFolder(folder.path());
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->spriteCount(), size_t{kCount});

    std::vector<PackedSprite> packed;
    for (int i = 0; i < kCount; ++i) {
        const auto sprite = atlas->Get("s" + std::to_string(i));
        ASSERT_NE(sprite, nullptr);
        packed.push_back(atlas->Packed(*sprite, 1.0f));
        const PackedSprite& p = packed.back();
        ASSERT_NE(p.page, nullptr);
        EXPECT_EQ(p.rect.w, kSide);
        EXPECT_EQ(p.rect.h, kSide);
        SurfacePtr scratch;
        const SDL_Surface* pixels = p.page->Pixels(p.raster, scratch);
        ASSERT_NE(pixels, nullptr);
        // One pixel in from two opposite corners, so a shifted or cropped raster is noticed as
        // well as a wrong one. The coordinates are relative to the sprite's own raster, not to its
        // place on the page.
        for (const SDL_Point at : {SDL_Point{1, 1}, SDL_Point{kSide - 2, kSide - 2}}) {
            EXPECT_TRUE(Near(PixelAt(*pixels, at.x, at.y), colorOf(i), 1)) << "sprite " << i;
        }
        const SDL_Rect onPage{0, 0, p.page->width(), p.page->height()};
        const SDL_Rect rect = ToSdl(p.rect);
        // An overlap with the page alone would accept a sprite that hangs over its edge, so the
        // right and bottom ends are checked as well.
        EXPECT_TRUE(SDL_HasIntersection(&rect, &onPage) && p.rect.x + kSide <= onPage.w &&
                    p.rect.y + kSide <= onPage.h)
            << "sprite " << i;
    }
    // The sprites cover 200 × 180 × 180 = 6.48 million pixels, while a 2048 page holds 4.19
    // million.
    EXPECT_GE(atlas->PageCount(), 2);
    for (int i = 0; i < kCount; ++i) {
        for (int j = i + 1; j < kCount; ++j) {
            if (packed[i].page != packed[j].page) continue;
            const SDL_Rect a = ToSdl(packed[i].rect);
            const SDL_Rect b = ToSdl(packed[j].rect);
            ASSERT_FALSE(SDL_HasIntersection(&a, &b)) << i << " and " << j;
        }
    }
}

TEST(SpriteAtlas, LoadsSettingsAndSkipsWhatItCannotUse) {
    auto basic = SpriteAtlas::LoadFolder(kBasicAtlas);
    ASSERT_NE(basic, nullptr);
    EXPECT_EQ(basic->spriteCount(), 3u);
    struct Expect {
        const char* name;
        Vector2 size, pivot;
    };
    for (const Expect& e :
         {Expect{"red_square", {1, 1}, {0.5f, 0.5f}}, Expect{"blue_circle", {1, 1}, {0, 0.5f}},
          Expect{"stripes", {2, 1}, {0.5f, 0.5f}}}) {
        const auto sprite = basic->Get(e.name);
        ASSERT_NE(sprite, nullptr) << e.name;
        EXPECT_EQ(sprite->name(), e.name);
        EXPECT_EQ(sprite->size(), e.size) << e.name;
        EXPECT_EQ(sprite->pivot(), e.pivot) << e.name;
    }
    EXPECT_EQ(basic->Get("nope"), nullptr);

    TempFolder folder("atlas_broken");
    // Malformed settings must not fail the whole load. The damaged picture is dropped, the text
    // file is passed over, and ok.svg still becomes a sprite.
    folder.Write("atlas.json", "{ not json");
    folder.Write("broken.png", "not a png");
    folder.Write("notes.txt", "ignored");
    folder.Write("ok.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"20\"></svg>");
    auto partial = SpriteAtlas::LoadFolder(folder.path());
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->spriteCount(), 1u);
    EXPECT_EQ(partial->Get("broken"), nullptr);
    ASSERT_NE(partial->Get("ok"), nullptr);
    // Without usable settings 100 pixels make a unit, so 50 × 20 px become 0.5 × 0.2 units.
    EXPECT_FLOAT_EQ(partial->Get("ok")->size().x, 0.5f);
    EXPECT_FLOAT_EQ(partial->Get("ok")->size().y, 0.2f);

    // A folder that doesn't exist gives null, unlike one with unusable files in it, which still
    // gives an atlas.
    EXPECT_EQ(SpriteAtlas::LoadFolder(kBasicAtlas + "/no_such_folder"), nullptr);
}

TEST(SpriteAtlas, ASpriteKeepsItsAtlasAlive) {
    // The atlas pointer returned by LoadFolder is a temporary that is gone after this statement.
    // From here on the sprite alone has to keep the atlas usable for the Packed call.
    std::shared_ptr<const Sprite> square = SpriteAtlas::LoadFolder(kBasicAtlas)->Get("red_square");
    ASSERT_NE(square, nullptr);
    const PackedSprite packed = square->atlas().Packed(*square, 1.0f);
    ASSERT_NE(packed.page, nullptr);
    EXPECT_EQ(packed.rect.w, 100);
}

TEST_F(RenderTest, MissingSpritesDrawAPlaceholder) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(2.0f, Color::Black());
    SpriteRenderer* missing = AddSprite("no_such_sprite", {-2, 0});
    EXPECT_EQ(missing->sprite, nullptr);
    AddSprite("red_square", {2, 0});
    // Passes a null sprite straight to the context, so the placeholder is tested for overlays as
    // well as for world sprites.
    struct Hud : Overlay {
        void DrawOverlay(RenderContext& context) override { context.DrawSprite(nullptr, {0, 0, 100, 100}); }
    } hud;
    render->AddOverlay(hud);

    OffscreenTarget target(400, 200);
    const SDL_Surface& pixels = Render(target);
    // The sprite's centre is at pixel (100, 100) and a unit is 50 px, which gives this 50 × 50
    // area. The overlay's 100 logical pixels shrink to 100 × 200 / 640 = 31 output pixels. Asking
    // for 200 magenta pixels leaves the placeholder free not to be a solid fill.
    EXPECT_GT(CountPixels(pixels, {75, 75, 50, 50}, IsMagenta), 200) << "the world placeholder, 1 unit wide";
    EXPECT_GT(CountPixels(pixels, {0, 0, 31, 31}, IsMagenta), 200)
        << "the overlay placeholder, 100 logical px";
    // Starts to the right of both placeholders and takes in the square that does have a sprite,
    // which must not show one.
    EXPECT_EQ(CountPixels(pixels, {130, 0, 270, 200}, IsMagenta), 0) << "nowhere else";
}

TEST_F(RenderTest, CameraConversionsRoundTrip) {
    struct Case {
        int windowW, windowH;
        Vector3 camera;
        float size;
        Vector3 world;
        Vector2 viewport;
        Vector2 screen;
    };
    // Viewport y grows upwards and screen y downwards, on a screen 640 logical pixels high
    // whatever the window. In the third row (-2.14 + 3.2) / 6.4 = 0.165625 and 640 × (1 -
    // 0.165625) = 534. An 800 × 600 window is 640 × 800 / 600 = 853.333 logical pixels wide.
    const Case cases[] = {
        {1136, 640, {0, 0, -10}, 3.2f, {0, 0, 0}, {0.5f, 0.5f}, {568, 320}},
        {1136, 640, {0, 0, -10}, 3.2f, {5.68f, 3.2f, 0}, {1, 1}, {1136, 0}},
        {1136, 640, {0, 0, -10}, 3.2f, {-5.68f, -2.14f, 0}, {0, 0.165625f}, {0, 534}},
        {800, 600, {2, 1, 0}, 3.2f, {2, 1, 0}, {0.5f, 0.5f}, {426.667f, 320}},
        {800, 600, {2, 1, 0}, 3.2f, {6.26667f, -2.2f, 0}, {1, 0}, {853.333f, 640}},
        {500, 500, {0, 0, 0}, 5.0f, {2.5f, 2.5f, 1}, {0.75f, 0.75f}, {480, 160}},
    };
    Camera* camera = AddCamera(1, Color::Black());
    for (const Case& c : cases) {
        world.screen().SetWindowSize(c.windowW, c.windowH);
        camera->gameObject().SetLocalPosition(c.camera);
        camera->orthographicSize = c.size;
        const Vector3 v = camera->WorldToViewportPoint(c.world);
        const Vector3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f);
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f);
        // The z of a viewport point is its distance from the camera, for example 0 - (-10) = 10.
        // The conversions back need it to recover the world z.
        EXPECT_NEAR(v.z, c.world.z - c.camera.z, 1e-4f);
        // Looser than the other limits because the screen values in the table are rounded and some
        // run to several hundred.
        EXPECT_NEAR(s.x, c.screen.x, 0.05f);
        EXPECT_NEAR(s.y, c.screen.y, 0.05f);
        for (const Vector3 back : {camera->ViewportToWorldPoint(v), camera->ScreenToWorldPoint(s)}) {
            EXPECT_NEAR(back.x, c.world.x, 1e-4f);
            EXPECT_NEAR(back.y, c.world.y, 1e-4f);
            EXPECT_NEAR(back.z, c.world.z, 1e-4f);
        }
    }
}

TEST_F(RenderTest, MainCameraPrefersTheTaggedActiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = world.CreateGameObject("plain")->AddComponent<Camera>();
    // The tag is a preference, not a condition: an untagged camera serves when no usable tagged
    // one exists.
    EXPECT_EQ(Camera::main(), plain);
    Camera* tagged = AddCamera(1, Color::Black());
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), plain);
    // Enabled again first, so that the inactive object is the sole reason for the fallback checked
    // next.
    tagged->SetEnabled(true);
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), plain);
    plain->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// Counts the notices instead of keeping a flag, so a repeated notice is caught as well as a
// missing one.
class VisibilityLog : public Component {
  public:
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
    int visible = 0;
    int invisible = 0;
};

TEST_F(RenderTest, VisibilityCallbacksFireOnEnteringAndLeavingTheView) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(2.0f, Color::Black());
    SpriteRenderer* sprite = AddSprite("red_square", {0, 0});
    GameObject& object = sprite->gameObject();
    // Two listeners on one object show that the notice goes to both of them, not just to the first
    // one found.
    auto* first = object.AddComponent<VisibilityLog>();
    auto* second = object.AddComponent<VisibilityLog>();
    auto* outside = AddSprite("red_square", {10, 0})->gameObject().AddComponent<VisibilityLog>();

    struct Step {
        float x;
        int visible, invisible;  // totals so far
    };
    // The view reaches 2 × 400 / 200 = 4 units to each side and the square 0.5 from its centre. At
    // 4.4 its left edge is at 3.9, still in view; at 4.6 it is at 4.1, outside. The last step
    // checks that coming back is reported again.
    const Step steps[] = {
        {0, 1, 0},    {1, 1, 0},   // seen at once, and only once
        {4.4f, 1, 0},              // its edge still in view (the view ends at x = 4)
        {4.6f, 1, 1}, {20, 1, 1},  // gone
        {-3, 2, 1},
    };
    OffscreenTarget target(400, 200);
    for (const Step& step : steps) {
        object.SetLocalPosition({step.x, 0});
        // The counts change during rendering, so each move needs a frame before it can be checked.
        Render(target);
        for (const VisibilityLog* log : {first, second}) {
            EXPECT_EQ(log->visible, step.visible) << "at x = " << step.x;
            EXPECT_EQ(log->invisible, step.invisible) << "at x = " << step.x;
        }
    }
    EXPECT_EQ(outside->visible + outside->invisible, 0) << "never seen, never told";

    // Disabled it stops counting as seen, without a notice; enabled again it is seen anew.
    sprite->SetEnabled(false);
    Render(target);
    // Still the one notice from the steps above, so disabling the renderer has added none.
    EXPECT_EQ(first->invisible, 1);
    sprite->SetEnabled(true);
    Render(target);
    EXPECT_EQ(first->visible, 3);
}

// A plain rectangle that registers itself with the render system through the component callbacks.
// Its rectangle is in logical pixels, 640 of them to the height of the output.
class FillOverlay : public Component, public Overlay {
  public:
    FillOverlay(int order, Rect rect, Color color) : order_(order), rect_(rect), color_(color) {}
    int overlayOrder() const override { return order_; }
    void DrawOverlay(RenderContext& context) override { context.FillRect(rect_, color_); }
    // The pattern for any overlay component: present while enabled.
    void OnEnable() override {
        // A world without a render system gives null here, and the component then simply isn't
        // drawn.
        if (auto* render = world().GetSystem<RenderSystem>()) render->AddOverlay(*this);
    }
    // The render system calls registered overlays in later frames, so this one has to withdraw
    // when it is disabled or it would go on being drawn.
    void OnDisable() override {
        if (auto* render = world().GetSystem<RenderSystem>()) render->RemoveOverlay(*this);
    }

  private:
    int order_;
    Rect rect_;
    Color color_;
};

TEST_F(RenderTest, OverlaysDrawInLogicalPixelsOverTheWorldByOrder) {
    ASSERT_NE(atlas, nullptr);
    AddCamera(3.2f, Color::Black());
    // Its order of 100 is higher than any overlay's, which shows that sprite and overlay orders
    // don't compete: overlays cover the world regardless.
    AddSprite("red_square", {0, 0}, 100);
    auto* hud = world.CreateGameObject("hud");
    // Added top first: the order decides, not the sequence.
    hud->AddComponent<FillOverlay>(2, Rect{0, 0, 320, 320}, Color::FromRgba8(0, 0, 255));
    auto* under = hud->AddComponent<FillOverlay>(1, Rect{0, 0, 400, 400}, Color::FromRgba8(255, 255, 0));
    struct Art : Overlay {
        explicit Art(const Sprite* s) : sprite(s) {}
        int overlayOrder() const override { return 3; }
        void DrawOverlay(RenderContext& c) override { c.DrawSprite(sprite, {400, 400, 200, 200}); }
        const Sprite* sprite;
    } art(atlas->Get("stripes").get());
    render->AddOverlay(art);

    // 320 px high: half an output pixel per logical pixel.
    OffscreenTarget target(320, 320);
    const SDL_Surface& pixels = Render(target);
    // Output (80, 80) is logical (160, 160), inside both rectangles, so order 2 wins over order 1.
    // Output 170 is logical 340, past the blue one's end at 320 but within the yellow one's 400,
    // and also on the red square, which covers 135 to 185.
    EXPECT_TRUE(Near(PixelAt(pixels, 80, 80), kBlue)) << "top overlay";
    EXPECT_TRUE(Near(PixelAt(pixels, 170, 170), kYellow)) << "lower overlay over the world sprite";
    EXPECT_TRUE(Near(PixelAt(pixels, 210, 250), kYellow)) << "sprite art, left half";
    EXPECT_TRUE(Near(PixelAt(pixels, 290, 250), kCyan)) << "sprite art, right half";
    EXPECT_TRUE(Near(PixelAt(pixels, 319, 5), kBlack)) << "outside every overlay";

    // Goes through OnDisable, which takes the overlay off the list, so the next frame shows the
    // red square at the same pixel.
    under->SetEnabled(false);
    EXPECT_TRUE(Near(PixelAt(Render(target), 170, 170), kRed)) << "a disabled overlay is gone";
}

TEST_F(RenderTest, NoCameraClearsToBlackAndStillDrawsOverlays) {
    ASSERT_NE(atlas, nullptr);
    AddSprite("red_square", {0, 0});
    world.CreateGameObject("hud")->AddComponent<FillOverlay>(0, Rect{0, 0, 64, 64},
                                                             Color::FromRgba8(0, 0, 255));
    OffscreenTarget target(100, 100);
    const SDL_Surface& pixels = Render(target);
    // The sprite at the origin would lie here if some default view were used, so black shows that
    // the world isn't drawn without a camera. The overlay's 64 logical pixels come to 10 output
    // pixels, which contain (5, 5).
    EXPECT_TRUE(Near(PixelAt(pixels, 50, 50), kBlack));
    EXPECT_TRUE(Near(PixelAt(pixels, 5, 5), kBlue));
}

// Looks at red alone, which is enough for light text on black. Faint pixels at glyph edges don't
// count.
bool IsInk(SDL_Color c) {
    return c.r > 100;
}

TEST_F(RenderTest, TextDrawsLatinAndCjkWithTheDefaultFont) {
    AddCamera(2.0f, Color::Black());
    auto* object = world.CreateGameObject("label");
    auto* label = object->AddComponent<TextLabel>();
    label->fontSize = 40;
    label->color = Color::White();

    // The library counts its initialisations, so this call and the TTF_Quit at the end form a pair
    // of their own, whatever the renderer does with the library.
    ASSERT_EQ(TTF_Init(), 0);
    // Opened just to ask which glyphs the font has, so its size doesn't have to match the label's.
    TTF_Font* font = TTF_OpenFont(DefaultFontPath(), 20);
    ASSERT_NE(font, nullptr) << DefaultFontPath();
    OffscreenTarget target(400, 200);
    // The same text twice: UTF-8 for the label, and whole code points for the glyph query, which
    // takes one character at a time.
    struct Sample {
        const char* utf8;
        std::u32string_view codePoints;
    };
    for (const Sample s : {Sample{"Score", U"Score"}, Sample{"点数", U"点数"}, Sample{"점수", U"점수"}}) {
        // A font without the glyphs would still draw boxes: check that it has them.
        for (const char32_t code : s.codePoints) EXPECT_TRUE(TTF_GlyphIsProvided32(font, code)) << s.utf8;
        label->SetText(s.utf8);
        // The order in which the two arguments are evaluated isn't fixed. That does no harm,
        // because Whole reads nothing but the size, which a frame doesn't change.
        EXPECT_GT(CountPixels(Render(target), Whole(target.Pixels()), IsInk), 50) << s.utf8;
    }
    // The font has to be closed before the library is shut down.
    TTF_CloseFont(font);
    TTF_Quit();
}

TEST_F(RenderTest, TextIsAlignedOnItsAnchor) {
    AddCamera(2.0f, Color::Black());
    auto* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
    label->SetText("Score 123");
    label->fontSize = 30;
    struct Case {
        TextAlign align;
        bool inkLeft, inkRight;
    };
    OffscreenTarget target(400, 200);
    // The label stands at the world origin, pixel column 200. Left-aligned text starts there and
    // runs right, right-aligned text ends there, and centred text has ink on both sides.
    for (const Case c : {Case{TextAlign::kLeft, false, true}, Case{TextAlign::kCenter, true, true},
                         Case{TextAlign::kRight, true, false}}) {
        label->alignment = c.align;
        const SDL_Surface& pixels = Render(target);
        // The two areas leave out columns 199 and 200, so a glyph edge that touches the anchor
        // doesn't count for the wrong side.
        EXPECT_EQ(CountPixels(pixels, {0, 0, 199, 200}, IsInk) > 0, c.inkLeft) << int(c.align);
        EXPECT_EQ(CountPixels(pixels, {201, 0, 199, 200}, IsInk) > 0, c.inkRight) << int(c.align);
    }
}

TEST_F(RenderTest, AMissingFontDrawsNothing) {
    AddCamera(2.0f, Color::Black());
    auto* label = world.CreateGameObject("label")->AddComponent<TextLabel>();
    label->SetText("Score");
    label->fontPath = "/no/such/font.ttf";
    OffscreenTarget target(400, 200);
    // The second frame checks that a failed font load stays harmless when the same label is drawn
    // again.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(CountPixels(Render(target), Whole(target.Pixels()), IsInk), 0);
    }
}

// The bytes of a 30 × 20 picture saved by SDL_image in one format.
std::vector<unsigned char> SavedPicture(bool jpeg, int width = 30, int height = 20) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    // An empty result stands for a failure, here and when saving fails, and the callers assert
    // that it isn't empty.
    if (!surface) return {};
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
    const auto file = std::filesystem::temp_directory_path() /
                      ("pimoly-picture-" + std::to_string(::getpid()) + (jpeg ? ".jpg" : ".png"));
    const int saved = jpeg ? IMG_SaveJPG(surface.get(), file.string().c_str(), 90)
                           : IMG_SavePNG(surface.get(), file.string().c_str());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return saved == 0 ? bytes : std::vector<unsigned char>{};
}

TEST(ImageSourceBytes, OnlyPngOrJpegOfASizeWithinTheLimitByTheirSignatures) {
    const auto png = SavedPicture(false);
    const auto jpeg = SavedPicture(true);
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    const std::string svgText = R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"/>)";
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int maxSide;
        bool accepted;
    };
    // The limit of 29 is one below the width of 30, while the height of 20 would pass, so the
    // wider side must be checked. The SVG is refused here although Load accepts such files. The
    // first 40 bytes of a PNG already hold its complete header, so a readable size alone doesn't
    // make a picture acceptable.
    const Case cases[] = {
        {"png", png, 64, true},
        {"jpeg", jpeg, 64, true},
        {"png wider than the limit", png, 29, false},
        {"jpeg wider than the limit", jpeg, 29, false},
        {"svg", std::vector<unsigned char>(svgText.begin(), svgText.end()), 64, false},
        {"png cut short", std::vector<unsigned char>(png.begin(), png.begin() + 40), 64, false},
        {"jpeg cut short", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 12), 64, false},
        {"nothing", {}, 64, false},
    };
    for (const Case& c : cases) {
        const auto source = ImageSource::FromBitmapBytes(c.bytes, c.maxSide);
        ASSERT_EQ(source.has_value(), c.accepted) << c.what;
        if (!source) continue;
        EXPECT_EQ(source->designWidth(), 30) << c.what;
        EXPECT_EQ(source->designHeight(), 20) << c.what;
        // The atlas made here is a temporary; the sprite keeps it alive for the checks below.
        const auto sprite = SpriteAtlas::FromImage("banner", *source)->Get("banner");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->designSize().x, 30.0f);
        EXPECT_EQ(sprite->designSize().y, 20.0f);
    }
}

// Tiles are rasterised at sizes rounded on each side on their own, so their aspect ratio is a little off
// their design's; a picture that leaves its last column or row partly empty shows as a seam where tiles meet.
TEST(ImageSourceSvg, FillsTheRequestedSizeToTheLastPixel) {
    const auto folder = std::filesystem::temp_directory_path() / ("pimoly-svg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        int designWidth, designHeight;
        const char* more;  // further attributes of the root tag
        int width, height;
    };
    // Keeping the aspect ratio would leave gaps: 2272 × 300 fitted into 1811 × 239 is limited by
    // the height to a scale of 0.79667, which makes it 1810.03 px wide and leaves the last column
    // almost empty. The ground block would fall short in height, 101.4 of 102. The last row asks
    // for its aspect ratio to be kept, and must fill the size all the same.
    const Case cases[] = {
        {"wide hills", 2272, 300, R"(viewBox="0 0 2272 300")", 1811, 239},
        {"ground block", 106, 128, R"(viewBox="0 0 106 128")", 84, 102},
        {"no view box", 104, 128, "", 83, 102},
        {"its own aspect rule", 2272, 300, R"(viewBox="0 0 2272 300" preserveAspectRatio="xMidYMid")", 1811,
         239},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = folder / "tile.svg";
        {
            // A flat colour to the drawing's edges, as a tile that meets its neighbours is drawn.
            std::ofstream out(file);
            out << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << c.designWidth << R"(" height=")"
                << c.designHeight << "\" " << c.more << R"(><rect x="0" y="0" width=")" << c.designWidth
                << R"(" height=")" << c.designHeight << R"(" fill="#6FBF4F"/></svg>)";
        }
        // The output stream ended with its block, so the file is closed and complete before it is
        // read.
        const auto source = ImageSource::Load(file);
        ASSERT_TRUE(source.has_value());
        const SurfacePtr image = source->Rasterise(c.width, c.height);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->w, c.width);
        ASSERT_EQ(image->h, c.height);
        int faint = 0;
        // Any alpha below 255 means a pixel the picture doesn't fully cover. The corner is counted
        // by both loops, which doesn't matter when the expected sum is 0.
        for (int y = 0; y < c.height; ++y) faint += PixelAt(*image, c.width - 1, y).a < 255 ? 1 : 0;
        for (int x = 0; x < c.width; ++x) faint += PixelAt(*image, x, c.height - 1).a < 255 ? 1 : 0;
        EXPECT_EQ(faint, 0) << "pixels of the last column and row not fully covered";
        EXPECT_TRUE(Near(PixelAt(*image, c.width - 1, c.height - 1), SDL_Color{0x6F, 0xBF, 0x4F, 255}));
    }
    std::filesystem::remove_all(folder);
}

// A second start draws from the rasters the first one kept; a kept file that does not match what is asked
// for (another size, other bytes, a damaged file) is only a miss, never wrong pixels.
TEST(RasterCache, ASecondRasteriseComesFromDiskAndAnythingThatDoesNotMatchIsAMiss) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("pimoly-raster-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const auto svg = folder / "picture.svg";
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(svg);
        out << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
            << R"(<circle cx="20" cy="15" r="12" fill="#E04050"/></svg>)";
    }
    const auto source = ImageSource::Load(svg);
    ASSERT_TRUE(source.has_value());
    // Set before the first Rasterise so that this call leaves a file. The test doesn't create the
    // cache folder itself, yet lists it below, so storing a raster has to create it.
    RasterCache::SetFolder((folder / "cache").string());
    const SurfacePtr made = source->Rasterise(80, 60);
    ASSERT_NE(made, nullptr);
    const auto files = [&] {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "cache"))
            out.push_back(entry.path());
        return out;
    };
    ASSERT_EQ(files().size(), 1u) << "one file per picture and size, no temporary left";

    // The cache is asked with the picture's own bytes and the size, so these must be exactly what
    // is in the file; hence the binary mode.
    const std::vector<unsigned char> bytes = [&] {
        std::ifstream in(svg, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    }();
    const SurfacePtr kept = RasterCache::Load(bytes, 80, 60);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(std::memcmp(kept->pixels, made->pixels, static_cast<size_t>(made->pitch) * 60), 0);

    std::vector<unsigned char> other = bytes;
    // Replaces the final bracket and keeps the length, so the change can be noticed only by taking
    // the contents into account up to the last byte.
    other.back() = ' ';
    EXPECT_EQ(RasterCache::Load(other, 80, 60), nullptr) << "other bytes";
    EXPECT_EQ(RasterCache::Load(bytes, 81, 60), nullptr) << "another size";
    // Cuts the kept file down to its first 100 bytes, while the picture and the size asked for
    // stay the same. The one file counted above is the one hit.
    std::filesystem::resize_file(files().front(), 100);
    EXPECT_EQ(RasterCache::Load(bytes, 80, 60), nullptr) << "a damaged file";
    // And the picture is made again, the same as before.
    const SurfacePtr again = source->Rasterise(80, 60);
    ASSERT_NE(again, nullptr);
    // Compares whole rows, 60 times the pitch, so a single differing byte after the damaged file
    // was passed over would show.
    EXPECT_EQ(std::memcmp(again->pixels, made->pixels, static_cast<size_t>(made->pitch) * 60), 0);

    RasterCache::SetFolder("");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
