// The UI toolkit: layout, the pointer ray cast, controls driven through the input, drawing.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/FontCache.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "support/Pixels.h"

// Counts heap allocations while a test asks for it.
namespace {

using testsupport::IsRed;
using testsupport::PixelAt;
// The flag opens the count only around a measured loop, so building a scene and writing test
// messages stay out of it. Both globals are atomic because operator new can be called from several
// threads.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
}  // namespace

// A counting replacement of the global allocator; g++ cannot see that malloc and free pair up here.
// Sanitizer builds keep their own allocator (it checks every pairing), so they do not count.
#if !defined(__SANITIZE_ADDRESS__)
#define PIMOLY_COUNTING_ALLOCATOR 1
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// This replaces the allocator for the whole test program, not only for the one test that measures,
// so with the flag off it must behave as a plain allocator.
void* operator new(std::size_t size) {
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    // A request for 0 bytes becomes 1, because malloc(0) may return null, which would be taken
    // here for lack of memory, while operator new has to return a distinct non-null pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Forwarding to the single-object form counts an array allocation exactly once and gives it the
// same zero-size and failure handling.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// Memory handed out above comes from malloc, so each delete form has to end in free. The sized
// forms ignore their size, since malloc keeps track of its own blocks.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace engine {
namespace {

// A fixed step keeps runs repeatable: how far a scroll view coasts per frame depends on it, not on
// the machine's speed.
constexpr float kFrame = 1.0f / 60.0f;

// Compares each field by absolute difference, 0.01 logical pixels unless told otherwise, which
// absorbs rounding from fractional widths such as 853.33. A NaN in any field makes its comparison
// false, so it counts as not near.
bool Near(const Rect& a, const Rect& b, float eps = 0.01f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.width - b.width) < eps &&
           std::fabs(a.height - b.height) < eps;
}

// Makes a rect readable in failure messages, since Near only answers yes or no.
std::string Str(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// Each test gets its own fixture, so the world, its input, its screen and its UI start fresh.
// Tests build a scene with the Add helpers, then drive it with Press, Move and Release, each of
// which runs one whole frame before returning. An expectation placed after such a call therefore
// sees the controls' reaction. Drawing is separate: tests that look at pixels call the render
// system themselves.
class UiTest : public testing::Test {
  protected:
    Canvas* AddCanvas(const char* name, int order = 0) {
        auto* object = world.CreateGameObject(name);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->sortingOrder = order;
        return canvas;
    }
    // Anchors and pivot keep their defaults, which centre the element in its parent. The position
    // is then an offset from the parent's centre with y up: {0, -70} lies 70 below it.
    RectTransform* AddElement(const char* name, GameObject* parent, Vector2 size, Vector2 position = {}) {
        auto* object = world.CreateGameObject(name, parent);
        auto* rt = object->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return rt;
    }
    // Returns the image, not its rect transform. Tests that need the rect reach it through the
    // image's game object.
    Image* AddImage(const char* name, GameObject* parent, Vector2 size, Vector2 position = {}) {
        return AddElement(name, parent, size, position)->gameObject().AddComponent<Image>();
    }
    // Feeds the pointer as the platform does: the event, then one frame, then the next frame's edges.
    void Frame() {
        // The step must come before BeginFrame: the press or release just fed in has to be seen by
        // the controls during this step, before the input moves on to the next frame.
        world.Step(kFrame);
        world.input().BeginFrame();
    }
    void Press(Vector2 p) {
        world.input().PointerDown(p);
        Frame();
    }
    void Move(Vector2 p) {
        world.input().PointerMoved(p);
        Frame();
    }
    void Release(Vector2 p) {
        world.input().PointerUp(p);
        Frame();
    }
    UiSystem& ui() { return UiSystem::For(world); }

    World world;
    // The world owns the system, and this is only a borrowed pointer. It is declared after the
    // world because members are initialized in declaration order and this initializer already uses
    // the world.
    RenderSystem* render = world.AddSystem(std::make_unique<RenderSystem>());
};

// Logical screens 640 high: 4:3 is 853.33 wide, 21:9 is 1493.33 wide. Canvas 1136×640, matching height
// unless the case says otherwise.
TEST_F(UiTest, RectsFollowAnchorsPivotsAndTheScreenAspect) {
    // The expected rect is a function because the logical width changes with the window's aspect.
    // The lambdas capture nothing, so they convert to a plain function pointer.
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        float match;
        // Expected screen rect as a function of the logical width W.
        Rect (*expected)(float W);
    };
    // Anchors, pivots and positions count y upwards from the bottom, while the expected screen
    // rects count y downwards from the top. With a match of 1 the canvas scales by height, 640 /
    // 640 = 1, so canvas units equal logical pixels in all cases but the last.
    const Case cases[] = {
        {"top left",
         {0, 1},
         {0, 1},
         {0, 1},
         {10, -20},
         {100, 50},
         1.0f,
         [](float) {
             // The pivot is the top left corner, so the position gives it directly: 10 to the
             // right, and -20 with y up becomes 20 down.
             return Rect{10, 20, 100, 50};
         }},
        {"top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         1.0f,
         [](float W) {
             // The pivot is the right edge, placed at W - 10. Taking off the width of 100 gives W
             // - 110.
             return Rect{W - 110, 20, 100, 50};
         }},
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         1.0f,
         [](float W) {
             return Rect{W / 2 - 100, 270, 200, 100};
         }},
        {"bottom centre, pivot at the bottom",
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {0, 30},
         {100, 40},
         1.0f,
         [](float W) {
             // The bottom edge sits 30 above the screen's bottom, at 610, so the top is 610 - 40 =
             // 570.
             return Rect{W / 2 - 50, 570, 100, 40};
         }},
        {"pivot off centre moves the rect, not the anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 0.75f},
         {0, 0},
         {100, 40},
         1.0f,
         [](float W) {
             // The pivot point stays on the screen's centre. A quarter of the width, 25, lies to
             // its left, and a quarter of the height, (1 - 0.75) * 40 = 10, lies above it.
             return Rect{W / 2 - 25, 320 - 10, 100, 40};
         }},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -40},
         1.0f,
         [](float W) {
             // With the anchors apart, the size is added to the span between them: W - 40 by 640 -
             // 40 = 600. The central pivot shares the missing 40 equally, leaving a margin of 20
             // on each side.
             return Rect{20, 20, W - 40, 600};
         }},
        {"stretched along the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {-20, 80},
         1.0f,
         [](float W) {
             // The two axes behave differently here: the anchors are apart in x, so the width is W
             // - 20, but they coincide in y, so 80 is the height itself.
             return Rect{10, 0, W - 20, 80};
         }},
        {"matching the width scales by W / 1136",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 100},
         0.0f,
         [](float W) {
             // At 4:3 the factor is 853.33 / 1136, about 0.75, so the 100 unit square is about 75
             // logical pixels wide, still around the centre.
             const float f = W / 1136.0f;
             return Rect{W / 2 - 50 * f, 320 - 50 * f, 100 * f, 100 * f};
         }},
    };
    struct Aspect {
        int w, h;
    };
    Canvas* canvas = AddCanvas("canvas");
    RectTransform* rt = AddElement("element", &canvas->gameObject(), {});
    for (const Aspect aspect : {Aspect{1024, 768}, Aspect{2520, 1080}}) {
        world.screen().SetWindowSize(aspect.w, aspect.h);
        // Read after the resize, because the logical width follows from the window's aspect: 640 *
        // 1024 / 768 = 853.33.
        const float W = world.screen().logicalWidth();
        for (const Case& c : cases) {
            // One element serves all cases, so every field a case describes is written again and
            // nothing carries over. No frame runs in between: the rect must follow the fields at
            // once.
            canvas->matchWidthOrHeight = c.match;
            rt->anchorMin = c.anchorMin;
            rt->anchorMax = c.anchorMax;
            rt->pivot = c.pivot;
            rt->anchoredPosition = c.position;
            rt->sizeDelta = c.size;
            const Rect expected = c.expected(W);
            EXPECT_TRUE(Near(rt->ScreenRect(), expected))
                << c.what << " at " << aspect.w << "x" << aspect.h << ": got " << Str(rt->ScreenRect())
                << ", expected " << Str(expected);
            // Only the centre's x is checked. Packing it into otherwise empty rects lets Near
            // apply its tolerance to it.
            EXPECT_TRUE(Near(Rect{rt->ScreenRect().Center().x, 0, 0, 0},
                             Rect{UiSystem::CenterOf(rt->gameObject())->x, 0, 0, 0}))
                << c.what;
        }
    }
}

// The panel of 200 doubled about its central pivot covers 400 × 400, from W / 2 - 200 and 320 -
// 200 = 120. The children inherit the factor, so their 50 units become 100 pixels.
TEST_F(UiTest, LocalScaleScalesTheElementAndItsChildrenAboutThePivot) {
    Canvas* canvas = AddCanvas("canvas");
    RectTransform* panel = AddElement("panel", &canvas->gameObject(), {200, 200});
    panel->gameObject().SetLocalScale({2, 2, 1});
    RectTransform* corner = AddElement("corner", &panel->gameObject(), {50, 50});
    RectTransformExtensions::SetAnchor(*corner, AnchorPresets::TopLeft);
    // SetAnchor leaves the pivot alone, so it is set here. With a central pivot the element would
    // straddle the panel's corner instead of lying inside it.
    corner->pivot = {0, 1};
    // A plain object between them passes the rect through.
    auto* group = world.CreateGameObject("group", &panel->gameObject());
    RectTransform* inGroup = AddElement("inGroup", group, {50, 50});
    RectTransformExtensions::SetAnchor(*inGroup, AnchorPresets::BottomRight);
    inGroup->pivot = {1, 0};

    const float W = world.screen().logicalWidth();
    EXPECT_TRUE(Near(panel->ScreenRect(), {W / 2 - 200, 120, 400, 400})) << Str(panel->ScreenRect());
    EXPECT_TRUE(Near(corner->ScreenRect(), {W / 2 - 200, 120, 100, 100})) << Str(corner->ScreenRect());
    // The panel's right and bottom edges are at W / 2 + 200 and 520. An element of 100 pixels in
    // that corner starts at W / 2 + 100 and 420.
    EXPECT_TRUE(Near(inGroup->ScreenRect(), {W / 2 + 100, 420, 100, 100})) << Str(inGroup->ScreenRect());
    Vector2 corners[4];
    corner->GetWorldCorners(corners);
    // The corner's rect runs from y 120 to 220, and index 0 must give the larger of the two.
    EXPECT_FLOAT_EQ(corners[0].y, 220.0f) << "lower left is lower on the y-down screen";
    EXPECT_FLOAT_EQ(corners[2].x, W / 2 - 100);

    auto* loose = world.CreateGameObject("loose")->AddComponent<RectTransform>();
    // A rect transform without a canvas is allowed and yields an empty rect.
    EXPECT_TRUE(Near(loose->ScreenRect(), {})) << "no canvas above: no rect";
}

TEST_F(UiTest, SetAnchorPresetsPlaceBothAnchorsAndTheOffset) {
    struct Case {
        AnchorPresets preset;
        Vector2 min, max;
    };
    // In anchors, y = 1 is the top edge. The minimum and maximum differ only along an axis that
    // the preset stretches.
    const Case cases[] = {
        {AnchorPresets::TopLeft, {0, 1}, {0, 1}},
        {AnchorPresets::TopCenter, {0.5f, 1}, {0.5f, 1}},
        {AnchorPresets::TopRight, {1, 1}, {1, 1}},
        {AnchorPresets::MiddleLeft, {0, 0.5f}, {0, 0.5f}},
        {AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {AnchorPresets::MiddleRight, {1, 0.5f}, {1, 0.5f}},
        {AnchorPresets::BottomLeft, {0, 0}, {0, 0}},
        {AnchorPresets::BottomCenter, {0.5f, 0}, {0.5f, 0}},
        {AnchorPresets::BottomRight, {1, 0}, {1, 0}},
        {AnchorPresets::VertStretchLeft, {0, 0}, {0, 1}},
        {AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}},
        {AnchorPresets::VertStretchRight, {1, 0}, {1, 1}},
        {AnchorPresets::HorStretchTop, {0, 1}, {1, 1}},
        {AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}},
        {AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}},
        {AnchorPresets::StretchAll, {0, 0}, {1, 1}},
    };
    RectTransform* rt = AddElement("check", &AddCanvas("canvas")->gameObject(), {30, 30});
    // An unusual pivot is used so that a preset which reset it to a common value, such as a corner
    // or the centre, would be noticed.
    rt->pivot = {0.2f, 0.3f};
    for (const Case& c : cases) {
        // The same element goes through the whole table, so each call must overwrite both anchors
        // left by the preset before it.
        RectTransformExtensions::SetAnchor(*rt, c.preset, -23, 4);
        EXPECT_EQ(rt->anchorMin, c.min) << int(c.preset);
        EXPECT_EQ(rt->anchorMax, c.max) << int(c.preset);
        EXPECT_EQ(rt->anchoredPosition, (Vector2{-23, 4})) << int(c.preset);
        EXPECT_EQ(rt->pivot, (Vector2{0.2f, 0.3f})) << "the pivot stays";
        EXPECT_EQ(rt->sizeDelta, (Vector2{30, 30})) << "the size stays";
    }
}

// The steps depend on each other: each changes the scene left by the one before, mostly by taking
// away the current topmost target to show what lies beneath. No frame runs in between, so the ray
// cast has to work from the objects' present state.
TEST_F(UiTest, RayCastFindsTheTopmostActiveTarget) {
    Canvas* low = AddCanvas("low", 0);
    Canvas* high = AddCanvas("high", 5);
    Image* back = AddImage("back", &low->gameObject(), {400, 400});
    Image* front = AddImage("front", &low->gameObject(), {100, 100});
    Image* child = AddImage("child", &back->gameObject(), {50, 50});
    Image* popup = AddImage("popup", &high->gameObject(), {60, 60});
    const Vector2 centre = Rect{0, 0, world.screen().logicalWidth(), 640}.Center();
    // All four images share the centre, but 150 to the right only the 400 wide one still reaches,
    // since its half width is 200 and the next largest has 50.
    const Vector2 aside = centre + Vector2{150, 0};

    auto hit = [&](Vector2 p) {
        // The ray cast returns null where no target takes the point. Turning the result into a
        // name keeps failure messages readable.
        GameObject* o = ui().Raycast(p);
        return o ? o->name() : std::string("nothing");
    };
    EXPECT_EQ(hit(centre), "popup") << "the higher canvas is on top";
    EXPECT_TRUE(world.input().IsOverUi(centre));
    popup->raycastTarget = false;
    EXPECT_EQ(hit(centre), "front") << "a later sibling is above an earlier one and its children";
    front->gameObject().SetActive(false);
    EXPECT_EQ(hit(centre), "child") << "a child is above its parent";
    child->SetEnabled(false);
    EXPECT_EQ(hit(centre), "back");
    EXPECT_EQ(hit(aside), "back");
    // Moving the popup's canvas from order 5 to -1 puts it below the other one. The popup becomes
    // a target again, so the next check tests the order and not the flag.
    high->sortingOrder = -1;
    popup->raycastTarget = true;
    EXPECT_EQ(hit(centre), "back") << "re-ordered below";
    back->raycastTarget = false;
    EXPECT_EQ(hit(centre), "popup");
    EXPECT_EQ(hit(aside), "nothing");
    EXPECT_FALSE(world.input().IsOverUi(aside));
    low->gameObject().SetActive(false);
    high->gameObject().SetActive(false);
    EXPECT_EQ(hit(centre), "nothing") << "inactive canvases take nothing";
}

TEST_F(UiTest, ButtonsClickOnReleaseInsideWhenInteractable) {
    Canvas* canvas = AddCanvas("canvas");
    Image* face = AddImage("btn", &canvas->gameObject(), {100, 100});
    auto* button = face->gameObject().AddComponent<Button>();
    // The label on top is hit first; the click still belongs to the button.
    auto* label = AddElement("txt", &face->gameObject(), {80, 30})->gameObject().AddComponent<Text>();
    label->SetText("Go");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vector2 inside = Rect{0, 0, world.screen().logicalWidth(), 640}.Center();
    // The button reaches 50 from the centre, so 200 to the side is clearly off it and off its
    // label.
    const Vector2 outside = inside + Vector2{200, 0};

    Press(inside);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(face->drawColor(), button->pressedColor) << "the pressed look";
    Release(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(face->drawColor(), Color::White());

    Press(inside);
    Release(outside);
    EXPECT_EQ(clicks, 1) << "released outside";
    // Leaving the button during a press does not cancel it. Only where the pointer is released
    // decides.
    Press(inside);
    Move(outside);
    Release(inside);
    EXPECT_EQ(clicks, 2) << "released back inside";
    Press(outside);
    Release(inside);
    EXPECT_EQ(clicks, 2) << "pressed outside";

    button->interactable = false;
    // The frame gives the button the chance to take up its new state before its colour is read.
    Frame();
    EXPECT_EQ(face->drawColor(), button->disabledColor);
    Press(inside);
    EXPECT_FALSE(button->pressed());
    Release(inside);
    EXPECT_EQ(clicks, 2) << "not interactable";
    EXPECT_TRUE(world.input().IsOverUi(inside)) << "a disabled button still blocks the touch";

    button->interactable = true;
    // Both events arrive before a single step, so the button has to handle a press and a release
    // in the same frame.
    world.input().PointerDown(inside);
    world.input().PointerUp(inside);
    Frame();
    EXPECT_EQ(clicks, 3) << "a tap within one frame";
}

TEST_F(UiTest, TogglesFlipOnClickAndTellTheNewValue) {
    Canvas* canvas = AddCanvas("canvas");
    Image* back = AddImage("tog", &canvas->gameObject(), {100, 50});
    auto* toggle = back->gameObject().AddComponent<Toggle>();
    Image* check = AddImage("check", &back->gameObject(), {20, 20});
    // The mark lies over the toggle's own image, so it is taken out of the ray cast and the
    // toggle's image receives the click.
    check->raycastTarget = false;
    toggle->graphic = check;
    std::vector<bool> told;
    toggle->onValueChanged.AddListener([&](bool on) { told.push_back(on); });
    const Vector2 p = Rect{0, 0, world.screen().logicalWidth(), 640}.Center();

    Press(p);
    Release(p);
    // The toggle starts switched on, so the first click turns it off. Its graphic is enabled and
    // disabled along with the value.
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    Press(p);
    Release(p);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    // The silent call changes the value from true to false. The next call then finds it already
    // false, so the list stays at two entries, while the graphic must still have followed the
    // silent change.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_EQ(told.size(), 2u) << "neither a silent set nor an unchanged value notifies";
    EXPECT_FALSE(check->enabled());
}

TEST_F(UiTest, ScrollViewsDragTheContentAndCancelTheClickBelow) {
    Canvas* canvas = AddCanvas("canvas");
    Image* view = AddImage("scroll", &canvas->gameObject(), {600, 300});
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    // The content is twice as wide as the view but equally high, so it has 300 to move either way
    // before an edge comes into view.
    RectTransform* content = AddElement("content", &view->gameObject(), {1200, 300});
    scroll->content = content;
    // Without inertia the content stops where the pointer lets go, which allows the exact check of
    // -100 below.
    scroll->inertia = false;
    auto* item = AddImage("item", &content->gameObject(), {100, 100})->gameObject().AddComponent<Button>();
    int clicks = 0;
    item->onClick.AddListener([&] { ++clicks; });
    std::vector<std::string> events;
    scroll->onBeginDrag.AddListener(
        [&](Vector2 p) { events.push_back("begin " + std::to_string(int(p.x))); });
    scroll->onDrag.AddListener([&](Vector2) { events.push_back("drag"); });
    scroll->onEndDrag.AddListener([&](Vector2 p) { events.push_back("end " + std::to_string(int(p.x))); });
    // Rounded to a whole pixel, because the logged events cut positions to integers. A fractional
    // start could make the expected text differ by one.
    const Vector2 start{std::round(world.screen().logicalWidth() / 2), 320};

    Press(start);
    Move(start + Vector2{-6, 0});
    EXPECT_TRUE(events.empty()) << "within the threshold it is still a press";
    EXPECT_EQ(content->anchoredPosition.x, 0.0f);
    Move(start + Vector2{-60, 0});
    EXPECT_TRUE(scroll->dragging());
    EXPECT_FALSE(item->pressed()) << "the drag takes the press from the button";
    Move(start + Vector2{-100, 5});
    Release(start + Vector2{-100, 5});
    EXPECT_FALSE(scroll->dragging());
    EXPECT_EQ(clicks, 0) << "a drag is not a click";
    // The full 100 counts from the point of the press. The distance spent reaching the drag
    // threshold is not lost.
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -100.0f) << "the content follows the pointer";
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0.0f) << "horizontal only";
    const int x = int(start.x);
    // The begin event reports where the press happened, not where the threshold was crossed. The
    // move to -60 gives both the begin and the first drag, the move to -100 the second, and a
    // release at that same point adds no further drag.
    EXPECT_EQ(events, (std::vector<std::string>{"begin " + std::to_string(x), "drag", "drag",
                                                "end " + std::to_string(x - 100)}));

    // With inertia the content coasts after a quick release, slowing down.
    scroll->inertia = true;
    // The first drag left the content 100 to the left, so the button is looked up where it is now.
    // Pressing on it keeps the final check for no clicks meaningful.
    const Vector2 from = item->gameObject().GetComponent<RectTransform>()->ScreenRect().Center();
    Press(from);
    // Five frames of 20 pixels each make a speed of 1200 pixels per second at the moment of
    // release.
    for (int i = 1; i <= 5; ++i) Move(from + Vector2{20.0f * i, 0});
    Release(from + Vector2{100, 0});
    const float released = content->anchoredPosition.x;
    Frame();
    const float step1 = content->anchoredPosition.x - released;
    Frame();
    // Taking off the first step leaves the second frame's movement alone, so the two can be
    // compared to show the slowing.
    const float step2 = content->anchoredPosition.x - released - step1;
    EXPECT_GT(step1, 0.0f);
    EXPECT_GT(step1, step2);
    EXPECT_EQ(clicks, 0);
}

// The bitmap digits are amber (#FFC83D) inside a brown outline.
bool IsAmber(SDL_Color c) {
    // #FFC83D is 255, 200, 61. The green limit keeps out pure red, and the blue limit keeps out
    // white.
    return c.r > 200 && c.g > 150 && c.b < 120;
}

// Counts matching pixels in the area, with its right and bottom edges excluded. The area is
// clipped to the surface first, so one that is empty or lies partly outside is fine and never
// reads beyond the pixels.
int Count(const SDL_Surface& s, SDL_Rect area, bool (*match)(SDL_Color)) {
    int n = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, s.h); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, s.w); ++x)
            n += match(PixelAt(s, x, y));
    }
    return n;
}

// 320×320 output: the logical screen is 640×640, two logical pixels per output pixel.
TEST_F(UiTest, FilledImagesDrawOnlyTheirFilledPart) {
    world.screen().SetWindowSize(320, 320);
    Canvas* canvas = AddCanvas("canvas");
    Image* bar = AddImage("bar", &canvas->gameObject(), {400, 200});  // output 60..260 × 110..210
    bar->color = Color(1, 0, 0);
    bar->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        SDL_Rect filled;  // output pixels
    };
    // Origin 0 fills from the left or the bottom, origin 1 from the right or the top. A quarter of
    // the 200 output pixels is 50, so from the right it starts at 260 - 50 = 210. Half of the
    // height from the bottom covers 160..210.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, 0, 1.0f, {60, 110, 200, 100}},
        {Image::FillMethod::Horizontal, 0, 0.25f, {60, 110, 50, 100}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {210, 110, 50, 100}},
        {Image::FillMethod::Vertical, 0, 0.5f, {60, 160, 200, 50}},
        {Image::FillMethod::Vertical, 1, 0.5f, {60, 110, 200, 50}},
        {Image::FillMethod::Horizontal, 0, 0.0f, {0, 0, 0, 0}},
    };
    OffscreenTarget target(320, 320);
    ASSERT_TRUE(target.valid());
    auto sprite = Resources::LoadSprite("font/bitmap/numFont_0/num_8");
    ASSERT_NE(sprite, nullptr);
    // The first pass draws the bar without a sprite, as a solid block whose pixels can be counted
    // exactly. The sprite is set only at the end of that pass.
    for (const bool withSprite : {false, true}) {
        for (const Case& c : cases) {
            bar->fillMethod = c.method;
            bar->fillOrigin = c.origin;
            bar->fillAmount = c.amount;
            render->Render(world, target.device());
            const SDL_Surface& pixels = target.Pixels();
            if (!withSprite) {
                // The two counts work together: the whole target holding no more red than the
                // filled area, and the area itself being full, prove that nothing is drawn outside
                // it.
                EXPECT_EQ(Count(pixels, {0, 0, 320, 320}, IsRed), c.filled.w * c.filled.h) << c.amount;
                EXPECT_EQ(Count(pixels, c.filled, IsRed), c.filled.w * c.filled.h) << c.amount;
            } else {
                // A tinted sprite shows no red outside the filled part.
                EXPECT_EQ(Count(pixels, {0, 0, 320, 320}, IsRed), Count(pixels, c.filled, IsRed)) << c.amount;
                if (c.amount > 0) {
                    EXPECT_GT(Count(pixels, c.filled, IsRed), 0) << c.amount;
                }
            }
        }
        bar->sprite = sprite;
    }
    EXPECT_FALSE(SDL_RenderIsClipEnabled(target.device().renderer())) << "the clip is restored";
}

TEST_F(UiTest, AMaskCutsItsChildrensDrawingAndTouchesAtItsRect) {
    world.screen().SetWindowSize(320, 320);
    Canvas* canvas = AddCanvas("canvas");
    auto* view = AddElement("view", &canvas->gameObject(), {200, 200});  // output 110..210 both ways
    auto* mask = view->gameObject().AddComponent<RectMask2D>();
    Image* row = AddImage("row", &view->gameObject(), {400, 100});  // output 60..260 × 135..185
    row->color = Color(1, 0, 0);
    // A filled image keeps its own cut inside the mask's: output 60..160 × 185..205 before the mask.
    Image* bar = AddImage("bar", &view->gameObject(), {400, 40}, {0, -70});
    bar->color = Color(1, 0, 0);
    bar->type = Image::Type::Filled;
    bar->fillAmount = 0.5f;
    OffscreenTarget target(320, 320);
    ASSERT_TRUE(target.valid());
    Frame();

    render->Render(world, target.device());
    const SDL_Rect inside{110, 110, 100, 100};
    // The mask keeps columns 110..210 of the row, 100 × 50. Of the bar's filled 60..160 it keeps
    // 110..160, 50 × 20. The row ends at 185 where the bar begins, so no pixel is counted twice.
    EXPECT_EQ(Count(target.Pixels(), {0, 0, 320, 320}, IsRed), 100 * 50 + 50 * 20);
    EXPECT_EQ(Count(target.Pixels(), inside, IsRed), 100 * 50 + 50 * 20);
    EXPECT_FALSE(SDL_RenderIsClipEnabled(target.device().renderer())) << "the clip is restored";
    // Logical pixels are two output pixels: the row's end outside the view takes no touch.
    EXPECT_EQ(canvas->Raycast({320, 320}), &row->gameObject());
    // Logical x 160 is output column 80: inside the row, which starts at 60, but left of the mask
    // at 110.
    EXPECT_EQ(canvas->Raycast({160, 320}), nullptr);

    // Switching off the component alone lifts the cut: the row shows all its 200 columns and the
    // bar its filled half of 100, and the point refused before now hits the row.
    mask->SetEnabled(false);
    render->Render(world, target.device());
    EXPECT_EQ(Count(target.Pixels(), {0, 0, 320, 320}, IsRed), 200 * 50 + 100 * 20);
    EXPECT_EQ(canvas->Raycast({160, 320}), &row->gameObject());
}

TEST_F(UiTest, BitmapFontTextDrawsItsGlyphsWhereAligned) {
    world.screen().SetWindowSize(640, 640);
    Canvas* canvas = AddCanvas("canvas");
    auto* text = AddElement("score", &canvas->gameObject(), {600, 64})->gameObject().AddComponent<Text>();
    auto font = Resources::LoadFont("font/bitmap/numFont_0");
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->isBitmap());
    text->SetFont(font);
    text->fontSize = 64;  // the font's line height: glyphs at their design size
    text->SetText("1 1");
    // "1" is 40 wide with its stem and flag inside x 8..28; space 16; spacing 2: 40 + 2 + 16 + 2 + 40 = 100.
    EXPECT_FLOAT_EQ(text->BitmapWidth(), 100.0f);
    OffscreenTarget target(640, 640);
    struct Case {
        TextAlign align;
        int left;  // where the text starts, output pixels
    };
    // The box of 600 is centred and spans 20..620. Text 100 wide therefore starts at 20, at 320 -
    // 50 = 270, or at 620 - 100 = 520.
    for (const Case c :
         {Case{TextAlign::kLeft, 20}, Case{TextAlign::kCenter, 270}, Case{TextAlign::kRight, 520}}) {
        text->alignment = c.align;
        render->Render(world, target.device());
        const SDL_Surface& s = target.Pixels();
        const int total = Count(s, {0, 0, 640, 640}, IsAmber);
        const int firstBars = Count(s, {c.left + 8, 288, 20, 64}, IsAmber);
        // The second digit starts 40 + 2 + 16 + 2 = 60 after the first. The box of 64 centred on
        // 640 rows begins at row 288.
        const int secondBars = Count(s, {c.left + 60 + 8, 288, 20, 64}, IsAmber);
        EXPECT_GT(firstBars, 200) << int(c.align);
        EXPECT_GT(secondBars, 200) << int(c.align);
        // The sum equals the total only if no amber lies anywhere else, so a glyph in the wrong
        // place fails even when both bars contain ink.
        EXPECT_EQ(firstBars + secondBars, total) << int(c.align) << ": ink only on the glyphs' bars";
    }
    text->SetText("x");
    render->Render(world, target.device());
    EXPECT_EQ(Count(target.Pixels(), {0, 0, 640, 640}, IsAmber), 0)
        << "characters the font lacks are left out";
}

TEST_F(UiTest, AStaticScreenFrameDoesNotAllocate) {
#if !defined(PIMOLY_COUNTING_ALLOCATOR)
    GTEST_SKIP() << "allocations are not counted in sanitizer builds";
#endif
    ASSERT_EQ(TTF_Init(), 0);
    {
        Canvas* canvas = AddCanvas("canvas");
        Image* panel = AddImage("panel", &canvas->gameObject(), {500, 300});
        // The scene mixes the drawing paths on purpose: a sprite with a partial fill, a button, a
        // label in the default font and a score in the bitmap font.
        panel->sprite = Resources::LoadSprite("font/bitmap/numFont_0/num_8");
        panel->type = Image::Type::Filled;
        panel->fillAmount = 0.5f;
        auto* button = panel->gameObject().AddComponent<Button>();
        button->onClick.AddListener([] {});
        auto* label = AddElement("label", &panel->gameObject(), {300, 60})->gameObject().AddComponent<Text>();
        label->SetText("Tap to start");
        label->verticalAlignment = TextVerticalAlign::kTop;
        auto* score =
            AddElement("score", &canvas->gameObject(), {300, 60})->gameObject().AddComponent<Text>();
        score->SetFont(Resources::LoadFont("font/bitmap/numFont_0"));
        score->SetText("1,234 M");
        OffscreenTarget target(568, 320);
        // The first frames may allocate, for example to load glyphs or to grow buffers. They run
        // uncounted, so only the steady state is measured.
        for (int i = 0; i < 3; ++i) {
            Frame();
            render->Render(world, target.device());
        }
        // Proves that the score really is drawn. A scene that drew nothing could pass the
        // allocation check for the wrong reason.
        ASSERT_GT(Count(target.Pixels(), {0, 0, 568, 320}, IsAmber), 0);
        // The pointer event is fed in before counting starts, so the loop measures unchanged
        // frames only.
        world.input().PointerMoved({10, 10});
        g_allocations = 0;
        g_countAllocations = true;
        for (int i = 0; i < 10; ++i) {
            Frame();
            render->Render(world, target.device());
            world.input().IsPointerOverUi();
        }
        // Counting stops before the expectation, so that allocations made by the test framework
        // are not added.
        g_countAllocations = false;
        EXPECT_EQ(g_allocations.load(), 0);
    }
    TTF_Quit();
}

// The low limits for green and blue leave out the pinkish pixels where a white letter blends into
// its red outline, so letters and ring are measured by their solid parts.
bool IsPureRed(SDL_Color c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool IsWhite(SDL_Color c) {
    return c.r > 230 && c.g > 230 && c.b > 230;
}

// The columns that hold any pixel of the kind, as [first, last], or {-1, -1}.
std::pair<int, int> Columns(const SDL_Surface& s, bool (*match)(SDL_Color)) {
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < s.w; ++x) {
        if (Count(s, {x, 0, 1, s.h}, match) == 0) continue;
        if (span.first < 0) span.first = x;
        span.second = x;
    }
    return span;
}

TEST_F(UiTest, DisplayTextDrawsItsOutlineAroundTheLettersInEveryScript) {
    world.screen().SetWindowSize(640, 640);
    Canvas* canvas = AddCanvas("canvas");
    auto* text = AddElement("title", &canvas->gameObject(), {600, 100})->gameObject().AddComponent<Text>();
    text->fontPath = DisplayFontPath();
    text->fontSize = 60;
    text->color = Color::White();
    text->outlineWidth = 4;
    text->outlineColor = Color(1, 0, 0);
    OffscreenTarget target(640, 640);
    FontCache fonts;
    // Latin letters take the display face; kana and hangul, which it lacks, the next fonts of its chain.
    for (const char* s : {"GAME OVER", "ゲームオーバー", "게임 오버"}) {
        SCOPED_TRACE(s);
        TTF_Font* covering = fonts.Covering(DisplayFontPath(), 40, 0, s);
        ASSERT_NE(covering, nullptr);
        // Covering picks one font for the whole string, so each of its characters has to be
        // present in that font.
        ForEachCodepoint(s, [&](char32_t c) { EXPECT_TRUE(TTF_GlyphIsProvided32(covering, c)) << int(c); });
        text->SetText(s);
        render->Render(world, target.device());
        const SDL_Surface& pixels = target.Pixels();
        const auto letters = Columns(pixels, IsWhite);
        const auto ring = Columns(pixels, IsPureRed);
        // A start of -1 means that no such column was found. Stopping here keeps that marker out
        // of the width calculation below.
        ASSERT_GE(letters.first, 0) << "no letters drawn";
        ASSERT_GE(ring.first, 0) << "no outline drawn";
        // The ring stands out of the letters by about its width on both sides.
        EXPECT_NEAR(letters.first - ring.first, 4, 2);
        EXPECT_NEAR(ring.second - letters.second, 4, 2);
    }
    // Only the text colour loses its alpha and the outline colour stays opaque red, so the ring
    // can vanish only if the text's alpha is applied to it too.
    text->color = Color(1, 1, 1, 0);
    render->Render(world, target.device());
    EXPECT_EQ(Count(target.Pixels(), {0, 0, 640, 640}, IsPureRed), 0) << "the outline fades with the text";
}

}  // namespace
}  // namespace engine
