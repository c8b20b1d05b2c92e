#pragma once

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class Canvas;

// How a rect lies in the logical screen: a point maps as screen = origin + scale * p (per axis). The
// canvas space is y-up, the logical screen y-down, so scale.y is negative under an unmirrored canvas.
struct UiMapping {
    Vector2 origin;
    Vector2 scale{1.0f, 1.0f};

    Vector2 Apply(Vector2 p) const { return {origin.x + scale.x * p.x, origin.y + scale.y * p.y}; }
    // The logical-screen rectangle covered by a rect of this space.
    Rect ApplyRect(const Rect& r) const;
};

// The layout of a UI element inside its parent's rect, in canvas units with y up: anchors as fractions of
// the parent's rect, the pivot as a fraction of its own, the pivot's offset from the anchor point and the
// size beyond the anchors' span. The object's local scale scales the element (and its children) about the
// pivot. The nearest Canvas above lays it out; the object's localPosition is not used.
class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // Its own rect, in its parent's rect space, from the parent's rect (both unscaled).
    static Rect Layout(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 anchoredPosition, Vector2 sizeDelta);
    Rect LayoutIn(const Rect& parentRect) const {
        return Layout(parentRect, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
    }
    // The mapping of this element's rect space given its parent's mapping and its own rect.
    UiMapping MappingUnder(const UiMapping& parent, const Rect& ownRect) const;

    // The rect in its own space (x, y is the lower left corner, relative to its parent's space).
    Rect rect() const;
    // In logical screen pixels (origin top left, y down), the object's scale and its parents' applied.
    // Empty when no active Canvas is above it.
    Rect ScreenRect() const;
    // The corners in logical screen pixels: lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vector2 (&corners)[4]) const;
    // The pivot in logical screen pixels, which is what "the element's position" means for layout code.
    Vector2 ScreenPosition() const;
    // Canvas units per logical pixel horizontally, for turning pointer motion into anchored motion.
    float CanvasUnitsPerPixel() const;

    // The canvas that lays it out, or null.
    Canvas* canvas() const;
    // Resolves this element's rect and mapping; false without a canvas above.
    bool Resolve(Rect* ownRect, UiMapping* mapping) const;
};

enum class AnchorPresets {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    VertStretchLeft,
    VertStretchCenter,
    VertStretchRight,
    HorStretchTop,
    HorStretchMiddle,
    HorStretchBottom,
    StretchAll,
};

struct RectTransformExtensions {
    // Both anchors go to the preset's point (or span) of the parent and the anchored position becomes
    // (offsetX, offsetY); pivot and size stay.
    static void SetAnchor(RectTransform& rt, AnchorPresets preset, float offsetX = 0.0f,
                          float offsetY = 0.0f);
};

}  // namespace engine
