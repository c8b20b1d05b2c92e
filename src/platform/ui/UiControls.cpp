/*
 * Keeps the state behind the pressable controls and the scrolling view, which register with
 * UiSystem while enabled. Selectable turns its flags into a tint, and Toggle adds a stored value
 * that shows or hides a second graphic. ScrollRect goes from BeginDrag through Drag to EndDrag,
 * moving the content and measuring its velocity, which Coast then decays and applies.
 */
#include "platform/ui/UiControls.h"

#include <cmath>

#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

void Selectable::OnEnable() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    UiSystem::For(world()).Add(this);
    ApplyTint();
}

void Selectable::OnDisable() {
    if (auto* system = world().GetSystem<UiSystem>()) system->Remove(this);
    // Cleared so that enabling again does not start with a stale pressed tint.
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->SetStateTint(Color::White());
}

void Selectable::ApplyTint() {
    // Looked up late as well: the graphic may be added after the control.
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g) return;
    // Not interactable wins over pressed. The flag is a plain field, so changing it shows only
    // once this runs again.
    g->SetStateTint(!interactable ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Toggle::SetIsOn(bool on) {
    // Limits onValueChanged to real changes, and stops the recursion when a listener sets the same
    // value again.
    if (on == isOn_) return;
    isOn_ = on;
    ShowGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void ScrollRect::OnEnable() {
    UiSystem::For(world()).Add(this);
}

void ScrollRect::OnDisable() {
    if (auto* system = world().GetSystem<UiSystem>()) system->Remove(this);
    dragging_ = false;
    velocity = {};
}

Vector2 ScrollRect::MoveContent(Vector2 pixelDelta) {
    RectTransform* rt = content.get();
    if (!rt) return {};
    const float units = rt->CanvasUnitsPerPixel();
    // The screen is y-down, the canvas y-up.
    const Vector2 move{horizontal ? pixelDelta.x * units : 0.0f, vertical ? -pixelDelta.y * units : 0.0f};
    rt->anchoredPosition = rt->anchoredPosition + move;
    return move;
}

void ScrollRect::BeginDrag(Vector2 pointer) {
    dragging_ = true;
    lastPointer_ = pointer;
    velocity = {};
    onBeginDrag.Invoke(pointer);
}

void ScrollRect::Drag(Vector2 pointer, float realDelta) {
    const bool moved = !(pointer == lastPointer_);
    const Vector2 step = MoveContent(pointer - lastPointer_);
    lastPointer_ = pointer;
    // A pointer held still gives a zero step that pulls velocity down, so pausing before release
    // shortens the coast. Frames of 0.1 seconds or more replace the velocity outright.
    if (realDelta > 0.0f) {
        // Smoothed, so the release speed is that of the last few frames rather than the last one.
        const float k = std::min(realDelta * 10.0f, 1.0f);
        const Vector2 now = step * (1.0f / realDelta);
        velocity = velocity + (now - velocity) * k;
    }
    if (moved) onDrag.Invoke(pointer);
}

void ScrollRect::EndDrag(Vector2 pointer) {
    dragging_ = false;
    if (!inertia) velocity = {};
    onEndDrag.Invoke(pointer);
}

void ScrollRect::Coast(float realDelta) {
    if (dragging_ || realDelta <= 0.0f) return;
    if (!inertia) {
        velocity = {};
        return;
    }
    if (velocity.x == 0.0f && velocity.y == 0.0f) return;
    // The power makes the decay independent of frame rate: two half-second frames leave 0.135 of
    // the speed, as one full second does. It never reaches zero by itself, hence the cutoff below.
    velocity = velocity * std::pow(decelerationRate, realDelta);
    if (std::fabs(velocity.x) < 1.0f && std::fabs(velocity.y) < 1.0f) {
        velocity = {};
        return;
    }
    if (RectTransform* rt = content.get()) {
        const Vector2 move{horizontal ? velocity.x * realDelta : 0.0f,
                           vertical ? velocity.y * realDelta : 0.0f};
        rt->anchoredPosition = rt->anchoredPosition + move;
    }
}

}  // namespace engine
