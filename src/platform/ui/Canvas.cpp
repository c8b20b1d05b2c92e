/*
 * Draws canvases and routes the pointer to their controls. Drawing and hit testing walk the same
 * object tree with the same layout and mapping but in opposite orders, so a press lands on what is
 * seen on top. Canvases, controls and scroll views register with a per-world UiSystem, which turns
 * each press into either a click or a drag. Within a frame it handles press, hold and release in
 * that order, then lets the scroll views coast and the controls update their tint.
 */
#include "platform/ui/Canvas.h"

#include <cmath>
#include <optional>

#include "platform/automation/Automation.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"

namespace engine {

namespace {

// An enabled nested canvas is registered and drawn on its own, so the walks below skip it;
// otherwise its content would be drawn and tested twice. One that is disabled is walked like any
// other object.
bool IsCanvasRoot(const GameObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->enabled();
}

bool Usable(const Component& c) {
    return c.enabled() && !c.destroyed();
}

bool Masks(const GameObject& object) {
    const auto* mask = object.GetComponent<RectMask2D>();
    return mask && Usable(*mask);
}

// Parents first, then children in order: later siblings on top.
void DrawNode(const GameObject& object, const Rect& rect, const UiMapping& map, float canvasScale,
              RenderContext& context) {
    const Rect screen = map.ApplyRect(rect);
    // The root mapping has a negative y scale for the flip, so graphics are given absolute values.
    const Vector2 scale{std::fabs(map.scale.x), std::fabs(map.scale.y)};
    for (const auto& c : object.components()) {
        if (!Usable(*c)) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c.get()))
            graphic->DrawGraphic(context, screen, scale, canvasScale);
    }
    // Opened after the object's own graphics, so the mask cuts only its children. It lasts until
    // this function returns, when the whole subtree has been drawn.
    std::optional<ClipScope> clip;
    if (Masks(object)) {
        clip.emplace(context, screen);
        if (clip->empty()) return;
    }
    for (const GameObject* child : object.children()) {
        if (!child->activeInHierarchy() || child->destroyed() || IsCanvasRoot(*child)) continue;
        const auto* rt = child->GetComponent<RectTransform>();
        // An object without a RectTransform takes no part in the layout: its children are placed
        // in the rectangle it was given.
        if (!rt) {
            DrawNode(*child, rect, map, canvasScale, context);
            continue;
        }
        const Rect r = rt->LayoutIn(rect);
        DrawNode(*child, r, rt->MappingUnder(map, r), canvasScale, context);
    }
}

// One graphic with raycastTarget set is enough, and so is a Selectable, which makes a control
// pressable even without a graphic of its own.
bool IsRaycastTarget(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!Usable(*c)) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(c.get())) {
            if (graphic->raycastTarget) return true;
        } else if (dynamic_cast<const Selectable*>(c.get())) {
            return true;
        }
    }
    return false;
}

// The reverse of the drawing order: the last drawn is the first hit.
GameObject* HitNode(GameObject& object, const Rect& rect, const UiMapping& map, Vector2 point) {
    const auto& children = object.children();
    const bool inside = map.ApplyRect(rect).Contains(point);
    // Outside a mask the count starts at 0 and no child is tested. Otherwise children are tested
    // even when the point misses the parent, since they may reach beyond it. With three children
    // the indices run 2, 1, 0.
    for (size_t i = Masks(object) && !inside ? 0 : children.size(); i-- > 0;) {
        GameObject* child = children[i];
        if (!child->activeInHierarchy() || child->destroyed() || IsCanvasRoot(*child)) continue;
        const auto* rt = child->GetComponent<RectTransform>();
        GameObject* hit = nullptr;
        if (!rt) {
            hit = HitNode(*child, rect, map, point);
        } else {
            const Rect r = rt->LayoutIn(rect);
            hit = HitNode(*child, r, rt->MappingUnder(map, r), point);
        }
        if (hit) return hit;
    }
    // The object itself comes last because its children are drawn over it.
    if (IsRaycastTarget(object) && inside) return &object;
    return nullptr;
}

template <class T>
void Erase(std::vector<T*>& list, const T* item) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    // Removing first keeps an item in the list at most once and moves one added again to the end.
    Erase(list, item);
    list.push_back(item);
}

// An object counts as being under itself, and null is under nothing, so PointerUp can pass the
// result of a raycast that hit nothing.
bool IsUnder(const GameObject* object, const GameObject& ancestor) {
    for (const GameObject* o = object; o; o = o->parent()) {
        if (o == &ancestor) return true;
    }
    return false;
}

}  // namespace

float Canvas::ScaleFactor(Vector2 screen) const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    // Blended in log space, so a screen twice as wide and half as high is a scale of one at 0.5.
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = mathf::Clamp01(matchWidthOrHeight);
    // With a reference of 1136 by 640 and a screen of 2272 by 640, the logs are 1 and 0: match 0
    // gives a scale of 2, match 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect Canvas::CanvasRect(Vector2 screen) const {
    const float f = ScaleFactor(screen);
    // The screen in canvas units: at a scale of 2, a screen of 1280 by 720 is a canvas of 640 by
    // 360.
    return {0.0f, 0.0f, screen.x / f, screen.y / f};
}

UiMapping Canvas::RootMapping(Vector2 screen) const {
    const float f = ScaleFactor(screen);
    // Canvas y grows upward and screen y downward, so canvas 0 lands on the screen's bottom edge
    // and the canvas's full height on 0.
    return {{0.0f, screen.y}, {f, -f}};
}

Vector2 Canvas::screenSize() const {
    const Screen& s = world().screen();
    return {s.logicalWidth(), s.logicalHeight()};
}

void Canvas::DrawOverlay(RenderContext& context) {
    const Vector2 screen = context.logicalSize();
    DrawNode(gameObject(), CanvasRect(screen), RootMapping(screen), ScaleFactor(screen), context);
}

GameObject* Canvas::Raycast(Vector2 point) const {
    if (!isActiveAndEnabled()) return nullptr;
    const Vector2 screen = screenSize();
    return HitNode(gameObject(), CanvasRect(screen), RootMapping(screen), point);
}

void Canvas::OnEnable() {
    UiSystem& system = UiSystem::For(world());
    // Taken anew on each enabling, so among canvases of equal sortingOrder the one enabled last is
    // on top.
    enableSerial_ = system.NextSerial();
    system.Add(this);
    render_ = world().GetSystem<RenderSystem>();
    if (render_) render_->AddOverlay(*this);
}

void Canvas::OnDisable() {
    // Looked up with GetSystem instead of For, so that disabling a canvas never creates a
    // UiSystem.
    if (auto* system = world().GetSystem<UiSystem>()) system->Remove(this);
    if (render_) render_->RemoveOverlay(*this);
    render_ = nullptr;
}

// Creates the system on first use and installs the pointer hook along with it, once. The hook
// looks the system up at each call instead of keeping a pointer to it, and answers false when
// there is none.
UiSystem& UiSystem::For(World& world) {
    if (auto* system = world.GetSystem<UiSystem>()) return *system;
    auto* system = world.AddSystem(std::make_unique<UiSystem>());
    World* w = &world;
    world.input().SetPointerOverUiHook([w](Vector2 p) {
        const auto* ui = w->GetSystem<UiSystem>();
        return ui && ui->Raycast(p) != nullptr;
    });
    return *system;
}

// Gives automation the same raycast the pointer uses, plus the object hit by the last press. The
// inspector writes a key only for a component the object has, and a position only when CenterOf
// finds one.
void UiSystem::InstallAutomation(Automation& automation, World& world) {
    Automation::UiHitTester tester;
    tester.centerOf = [](const GameObject& object) { return CenterOf(object); };
    World* w = &world;
    tester.hitAt = [w](Vector2 p) -> const GameObject* {
        const auto* ui = w->GetSystem<UiSystem>();
        return ui ? ui->Raycast(p) : nullptr;
    };
    tester.lastPressHit = [w]() -> const GameObject* {
        const auto* ui = w->GetSystem<UiSystem>();
        return ui ? ui->lastPressHit_.get() : nullptr;
    };
    automation.SetUiHitTester(std::move(tester));
    automation.AddObjectInspector([](const GameObject& object, Automation::Json& out) {
        if (const auto* selectable = object.GetComponent<Selectable>())
            out["interactable"] = selectable->interactable;
        if (const auto* toggle = object.GetComponent<Toggle>()) out["isOn"] = toggle->isOn();
        if (const auto* text = object.GetComponent<Text>()) out["text"] = text->text();
        if (const auto* image = object.GetComponent<Image>()) {
            if (image->sprite) out["sprite"] = image->sprite->name();
            if (image->type == Image::Type::Filled) out["fill"] = image->fillAmount;
        }
        if (object.GetComponent<RectTransform>()) {
            if (const auto center = CenterOf(object)) {
                out["x"] = center->x;
                out["y"] = center->y;
            }
        }
    });
}

// An element within a canvas gives the center of its screen rectangle, an enabled canvas the
// middle of the screen, and anything else nothing.
std::optional<Vector2> UiSystem::CenterOf(const GameObject& object) {
    if (const auto* rt = object.GetComponent<RectTransform>(); rt && rt->canvas()) {
        return rt->ScreenRect().Center();
    }
    if (const auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->enabled()) {
        const Vector2 s = canvas->screenSize();
        return Vector2{s.x * 0.5f, s.y * 0.5f};
    }
    return std::nullopt;
}

// Runs before each raycast because sortingOrder can change without the system being told. Orders
// 90, 0 and 95 become 0, 90, 95; on a tie the older enable serial goes first.
void UiSystem::SortCanvases() const {
    // Insertion sort: stable, in place, and the list is short and nearly always sorted already.
    for (size_t i = 1; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        size_t j = i;
        while (j > 0 && (canvases_[j - 1]->sortingOrder > c->sortingOrder ||
                         (canvases_[j - 1]->sortingOrder == c->sortingOrder &&
                          canvases_[j - 1]->enableSerial() > c->enableSerial()))) {
            canvases_[j] = canvases_[j - 1];
            --j;
        }
        canvases_[j] = c;
    }
}

GameObject* UiSystem::Raycast(Vector2 point) const {
    SortCanvases();
    // From the end of the sorted list, so the topmost canvas answers first and those below are
    // asked only if it has no hit.
    for (size_t i = canvases_.size(); i-- > 0;) {
        if (GameObject* hit = canvases_[i]->Raycast(point)) return hit;
    }
    return nullptr;
}

void UiSystem::Add(Canvas* canvas) {
    AddOnce(canvases_, canvas);
}
void UiSystem::Remove(Canvas* canvas) {
    Erase(canvases_, canvas);
}
void UiSystem::Add(Selectable* selectable) {
    AddOnce(selectables_, selectable);
}
void UiSystem::Remove(Selectable* selectable) {
    Erase(selectables_, selectable);
    // Forgets a press on a control that goes away, so the release cannot click it.
    if (pressed_.get() == selectable) pressed_ = nullptr;
}
void UiSystem::Add(ScrollRect* scroll) {
    AddOnce(scrolls_, scroll);
}
void UiSystem::Remove(ScrollRect* scroll) {
    Erase(scrolls_, scroll);
    if (dragCandidate_.get() == scroll) dragCandidate_ = nullptr;
    if (dragging_.get() == scroll) dragging_ = nullptr;
}

// One component may match several of these casts. Removing something that is no longer in a list
// does nothing.
void UiSystem::OnComponentDestroyed(Component& component) {
    if (auto* canvas = dynamic_cast<Canvas*>(&component)) Remove(canvas);
    if (auto* selectable = dynamic_cast<Selectable*>(&component)) Remove(selectable);
    if (auto* scroll = dynamic_cast<ScrollRect*>(&component)) Remove(scroll);
}

void UiSystem::OnFrame(World& world) {
    const Input& input = world.input();
    const float dt = world.time().unscaledDeltaTime();
    const Vector2 p = input.mousePosition();
    // These are separate tests, not alternatives, so a press and release within the same frame
    // still make a click.
    if (input.GetMouseButtonDown(0)) PointerDown(p);
    if (pressing_) PointerHeld(p, dt);
    if (pressing_ && input.GetMouseButtonUp(0)) PointerUp(p);
    for (size_t i = 0; i < scrolls_.size(); ++i) scrolls_[i]->Coast(dt);
    for (size_t i = 0; i < selectables_.size(); ++i) selectables_[i]->ApplyTint();
}

void UiSystem::PointerDown(Vector2 p) {
    pressing_ = true;
    pressPoint_ = p;
    pressed_ = nullptr;
    dragCandidate_ = nullptr;
    dragging_ = nullptr;
    GameObject* hit = Raycast(p);
    // Stored even when nothing was hit, so automation does not see the object of an earlier press.
    lastPressHit_ = hit;
    if (!hit) return;
    // The nearest control takes the click, the nearest scroll view the drag.
    for (GameObject* o = hit; o; o = o->parent()) {
        if (!pressed_) {
            if (auto* s = o->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) pressed_ = s;
        }
        if (!dragCandidate_) {
            if (auto* s = o->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) dragCandidate_ = s;
        }
    }
    // A control that is not interactable still holds the press, so no control above it gets the
    // click, but it does not take the pressed state.
    if (Selectable* s = pressed_.get(); s && s->interactable) s->pressed_ = true;
}

void UiSystem::PointerHeld(Vector2 p, float realDelta) {
    if (ScrollRect* scroll = dragging_.get()) {
        scroll->Drag(p, realDelta);
        return;
    }
    ScrollRect* candidate = dragCandidate_.get();
    if (!candidate) return;
    const Vector2 d = p - pressPoint_;
    // Compares squares to spare the root. A distance exactly at the threshold is not yet a drag.
    if (d.x * d.x + d.y * d.y <= kDragThreshold * kDragThreshold) return;
    // A drag is not a click: the control under it lets go.
    if (Selectable* s = pressed_.get()) s->pressed_ = false;
    pressed_ = nullptr;
    dragging_ = candidate;
    // Starts at the press point, not at the current one, and passes the current position on at
    // once.
    candidate->BeginDrag(pressPoint_);
    candidate->Drag(p, realDelta);
}

void UiSystem::PointerUp(Vector2 p) {
    pressing_ = false;
    Selectable* selectable = pressed_.get();
    ScrollRect* scroll = dragging_.get();
    // Cleared before any handler runs, with the targets kept in locals, so code called from here
    // finds no press in progress.
    pressed_ = nullptr;
    dragging_ = nullptr;
    dragCandidate_ = nullptr;
    // The release of a drag ends the scrolling and never clicks.
    if (scroll) {
        scroll->EndDrag(p);
        return;
    }
    if (selectable) {
        selectable->pressed_ = false;
        selectable->ApplyTint();
        // The click counts only if a fresh raycast at the release point hits the control or
        // something under it; sliding off, or another object now covering it, cancels the click.
        if (selectable->IsInteractable() && IsUnder(Raycast(p), selectable->gameObject())) {
            // Comes last, and the control is not touched afterwards, as its handler may well close
            // the screen it belongs to.
            selectable->OnPointerClick();
        }
    }
}

}  // namespace engine
