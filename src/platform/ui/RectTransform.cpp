/*
 * Turns nested UI layout into logical-screen coordinates. A query climbs from the element to the
 * nearest enabled Canvas, then works back down, laying out each RectTransform in its parent's rect
 * and composing the mapping from canvas units to the screen. Nothing is cached here, so a changed
 * anchor or scale shows in the next query, at the cost of a walk up the ancestors. Without an
 * enabled Canvas the queries return fallback values.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/ui/Canvas.h"

namespace engine {

namespace {

const Canvas* CanvasRoot(const GameObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->enabled() ? canvas : nullptr;
}

// The rect of an object in its own space, the mapping of that space, and its parent's mapping.
bool ResolveObject(const GameObject& object, Vector2 screen, Rect* rect, UiMapping* mapping,
                   UiMapping* parentMapping) {
    // An enabled canvas ends the climb and takes its rect from the screen, even when the object
    // also has a RectTransform, so a nested canvas ignores the layout above it.
    if (const Canvas* canvas = CanvasRoot(object)) {
        *rect = canvas->CanvasRect(screen);
        *mapping = canvas->RootMapping(screen);
        *parentMapping = *mapping;
        return true;
    }
    const GameObject* parent = object.parent();
    // No parent left means no enabled canvas; false passes back through the recursion with the
    // outputs unwritten.
    if (!parent) return false;
    Rect parentRect;
    UiMapping parentOwn, unused;
    if (!ResolveObject(*parent, screen, &parentRect, &parentOwn, &unused)) return false;
    *parentMapping = parentOwn;
    const auto* rt = object.GetComponent<RectTransform>();
    if (!rt) {
        // A plain object groups its children without a rect of its own.
        *rect = parentRect;
        *mapping = parentOwn;
        return true;
    }
    *rect = rt->LayoutIn(parentRect);
    *mapping = rt->MappingUnder(parentOwn, *rect);
    return true;
}

Vector2 WorldScreen(const World& world) {
    return {world.screen().logicalWidth(), world.screen().logicalHeight()};
}

}  // namespace

Rect UiMapping::ApplyRect(const Rect& r) const {
    // Two opposite corners are enough, since scaling per axis keeps a rect axis-aligned. A
    // negative scale swaps them: with origin.y 640 and scale.y -1, y 10 to 30 maps to 630 and 610,
    // giving y 610 and height 20.
    const Vector2 a = Apply({r.x, r.y});
    const Vector2 b = Apply({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect RectTransform::Layout(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                           Vector2 anchoredPosition, Vector2 sizeDelta) {
    const float left = parent.x + parent.width * anchorMin.x;
    const float right = parent.x + parent.width * anchorMax.x;
    const float bottom = parent.y + parent.height * anchorMin.y;
    const float top = parent.y + parent.height * anchorMax.y;
    // Equal anchors make the span zero, so sizeDelta is the size itself; otherwise it adds to the
    // span. A parent at x 0, 1136 wide, with anchors 0 and 1, sizeDelta.x -40, pivot 0.5 and no
    // offset gives width 1096 and x 568 - 548 = 20.
    const float width = right - left + sizeDelta.x;
    const float height = top - bottom + sizeDelta.y;
    // The anchored position places the pivot relative to the point of the anchor span under the pivot.
    const float pivotX = left + (right - left) * pivot.x + anchoredPosition.x;
    const float pivotY = bottom + (top - bottom) * pivot.y + anchoredPosition.y;
    return {pivotX - width * pivot.x, pivotY - height * pivot.y, width, height};
}

UiMapping RectTransform::MappingUnder(const UiMapping& parent, const Rect& own) const {
    const Vector3 s = gameObject().localScale();
    const Vector2 p{own.x + own.width * pivot.x, own.y + own.height * pivot.y};
    UiMapping m;
    // This origin keeps the pivot where the parent's mapping puts it. With parent origin 0 and
    // scale 1, p.x 100 and s.x 2, it is -100, and -100 + 2 * 100 is 100 again.
    m.origin = {parent.origin.x + parent.scale.x * p.x * (1.0f - s.x),
                parent.origin.y + parent.scale.y * p.y * (1.0f - s.y)};
    m.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    return m;
}

bool RectTransform::Resolve(Rect* ownRect, UiMapping* mapping) const {
    UiMapping parentMapping;
    return ResolveObject(gameObject(), WorldScreen(world()), ownRect, mapping, &parentMapping);
}

Rect RectTransform::rect() const {
    Rect r;
    UiMapping m;
    return Resolve(&r, &m) ? r : Rect{};
}

Rect RectTransform::ScreenRect() const {
    Rect r;
    UiMapping m;
    return Resolve(&r, &m) ? m.ApplyRect(r) : Rect{};
}

void RectTransform::GetWorldCorners(Vector2 (&corners)[4]) const {
    Rect r;
    UiMapping m;
    if (!Resolve(&r, &m)) {
        for (auto& c : corners) c = {};
        return;
    }
    corners[0] = m.Apply({r.x, r.y});
    corners[1] = m.Apply({r.x, r.y + r.height});
    corners[2] = m.Apply({r.x + r.width, r.y + r.height});
    corners[3] = m.Apply({r.x + r.width, r.y});
}

Vector2 RectTransform::ScreenPosition() const {
    Rect r;
    UiMapping m;
    if (!Resolve(&r, &m)) return {};
    return m.Apply({r.x + r.width * pivot.x, r.y + r.height * pivot.y});
}

float RectTransform::CanvasUnitsPerPixel() const {
    Rect r;
    UiMapping m, parent;
    if (!ResolveObject(gameObject(), WorldScreen(world()), &r, &m, &parent)) return 1.0f;
    // The anchored position is measured in the parent's space, so the element's own scale does not
    // count. At 2 pixels per unit the result is 0.5; a zero scale yields 1 to avoid dividing by
    // zero.
    const float s = std::fabs(parent.scale.x);
    return s > 0.0f ? 1.0f / s : 1.0f;
}

Canvas* RectTransform::canvas() const {
    // Starts at the object itself with the same enabled test as CanvasRoot, so it finds the canvas
    // Resolve lays out from.
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return c;
    }
    return nullptr;
}

void RectTransformExtensions::SetAnchor(RectTransform& rt, AnchorPresets preset, float offsetX,
                                        float offsetY) {
    Vector2 min, max;
    switch (preset) {
        case AnchorPresets::TopLeft:
            min = max = {0.0f, 1.0f};
            break;
        case AnchorPresets::TopCenter:
            min = max = {0.5f, 1.0f};
            break;
        case AnchorPresets::TopRight:
            min = max = {1.0f, 1.0f};
            break;
        case AnchorPresets::MiddleLeft:
            min = max = {0.0f, 0.5f};
            break;
        case AnchorPresets::MiddleCenter:
            min = max = {0.5f, 0.5f};
            break;
        case AnchorPresets::MiddleRight:
            min = max = {1.0f, 0.5f};
            break;
        case AnchorPresets::BottomLeft:
            min = max = {0.0f, 0.0f};
            break;
        case AnchorPresets::BottomCenter:
            min = max = {0.5f, 0.0f};
            break;
        case AnchorPresets::BottomRight:
            min = max = {1.0f, 0.0f};
            break;
        case AnchorPresets::VertStretchLeft:
            min = {0.0f, 0.0f}, max = {0.0f, 1.0f};
            break;
        case AnchorPresets::VertStretchCenter:
            min = {0.5f, 0.0f}, max = {0.5f, 1.0f};
            break;
        case AnchorPresets::VertStretchRight:
            min = {1.0f, 0.0f}, max = {1.0f, 1.0f};
            break;
        case AnchorPresets::HorStretchTop:
            min = {0.0f, 1.0f}, max = {1.0f, 1.0f};
            break;
        case AnchorPresets::HorStretchMiddle:
            min = {0.0f, 0.5f}, max = {1.0f, 0.5f};
            break;
        case AnchorPresets::HorStretchBottom:
            min = {0.0f, 0.0f}, max = {1.0f, 0.0f};
            break;
        case AnchorPresets::StretchAll:
            min = {0.0f, 0.0f}, max = {1.0f, 1.0f};
            break;
    }
    // As sizeDelta is left alone, a stretch preset on a default element makes it 100 units larger
    // than the parent along the stretched axis; an exact fit needs zero there.
    rt.anchorMin = min;
    rt.anchorMax = max;
    rt.anchoredPosition = {offsetX, offsetY};
}

}  // namespace engine
