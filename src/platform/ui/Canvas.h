#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/World.h"
#include "platform/render/Drawable.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class Automation;
class RenderSystem;
class ScrollRect;
class Selectable;

// The root of a screen-space UI: lays out and draws its subtree over the world, children after their
// parents and later siblings on top. Its rect is the whole screen in canvas units: the reference
// resolution scales with the screen, matching the height (matchWidthOrHeight 1), the width (0) or a
// blend. Higher sorting orders draw, and take the pointer, on top. A Canvas further down draws its own
// subtree with its own order.
class Canvas : public Component, public Overlay {
  public:
    Vector2 referenceResolution{1136.0f, 640.0f};
    float matchWidthOrHeight = 1.0f;
    int sortingOrder = 0;

    // Logical pixels per canvas unit on a screen of this logical size.
    float ScaleFactor(Vector2 screen) const;
    // The canvas rect in canvas units (lower left at the origin) and its mapping to the screen.
    Rect CanvasRect(Vector2 screen) const;
    UiMapping RootMapping(Vector2 screen) const;
    // The same for the world's screen.
    Vector2 screenSize() const;

    int overlayOrder() const override { return sortingOrder; }
    void DrawOverlay(RenderContext& context) override;

    void OnEnable() override;
    void OnDisable() override;

    // The topmost raycast target of this canvas at a logical point, or null.
    GameObject* Raycast(Vector2 point) const;
    uint64_t enableSerial() const { return enableSerial_; }

  private:
    RenderSystem* render_ = nullptr;
    uint64_t enableSerial_ = 0;
};

// Pointer handling for the UI: the ray cast over every canvas, presses and clicks, drags of scroll views, the
// controls' pressed look. Created by the first UI component that is enabled; it answers the input's "pointer
// over UI" question from then on.
class UiSystem : public EngineSystem {
  public:
    static UiSystem& For(World& world);
    // The hit testing and object fields of the automation interface for this world's UI.
    static void InstallAutomation(Automation& automation, World& world);

    void OnFrame(World& world) override;
    void OnComponentDestroyed(Component& component) override;

    // The topmost UI element at a logical point: canvases by sorting order (later enabled on top of equal
    // orders); null when none is there.
    GameObject* Raycast(Vector2 point) const;
    // The centre of a UI element in logical pixels: a laid-out RectTransform, or a canvas's screen.
    static std::optional<Vector2> CenterOf(const GameObject& object);

    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    void Add(Selectable* selectable);
    void Remove(Selectable* selectable);
    void Add(ScrollRect* scroll);
    void Remove(ScrollRect* scroll);
    uint64_t NextSerial() { return ++serial_; }

    // Presses move into a drag beyond this distance in logical pixels.
    static constexpr float kDragThreshold = 10.0f;

  private:
    // What the last press landed on, for the automation interface's click report.
    Ref<GameObject> lastPressHit_;

    void PointerDown(Vector2 p);
    void PointerHeld(Vector2 p, float realDelta);
    void PointerUp(Vector2 p);
    void SortCanvases() const;

    mutable std::vector<Canvas*> canvases_;  // by sorting order, then enabling
    std::vector<Selectable*> selectables_;
    std::vector<ScrollRect*> scrolls_;
    Ref<Selectable> pressed_;
    Ref<ScrollRect> dragCandidate_;
    Ref<ScrollRect> dragging_;
    Vector2 pressPoint_;
    bool pressing_ = false;
    uint64_t serial_ = 0;
};

}  // namespace engine
