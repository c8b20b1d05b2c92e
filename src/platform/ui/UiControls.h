#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class Graphic;
class RectTransform;
class UiSystem;

// A list of callbacks. Invoking works on a copy, so a callback may add or remove listeners.
template <class... Args>
class UiEvent {
  public:
    void AddListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        if (listeners_.empty()) return;
        const auto copy = listeners_;
        for (const auto& listener : copy) listener(args...);
    }

  private:
    std::vector<std::function<void(Args...)>> listeners_;
};

// A control the pointer presses. Pressed on it and released over it (or a child of it), it clicks,
// unless it is not interactable. Its target graphic (by default a Graphic on the same object) is tinted
// by the state: normal, pressed, or not interactable.
class Selectable : public Component {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressed_; }
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    void OnEnable() override;
    void OnDisable() override;

  protected:
    friend class UiSystem;
    virtual void OnPointerClick() = 0;
    // Sets the target graphic's tint for the current state.
    void ApplyTint();

  private:
    bool pressed_ = false;
};

class Button : public Selectable {
  public:
    UiEvent<> onClick;

  protected:
    void OnPointerClick() override { onClick.Invoke(); }
};

// A switch: a click flips isOn and tells onValueChanged. The optional graphic (a check mark) is shown
// only while on.
class Toggle : public Selectable {
  public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;

  protected:
    void OnPointerClick() override { SetIsOn(!isOn_); }

  private:
    void ShowGraphic();
    bool isOn_ = true;
};

// A dragged view: a press on its element (or anything under it) that moves beyond a few pixels becomes a
// drag that moves the content's anchored position with the pointer, and cancels the click of a button
// under it. The drag events receive the pointer in logical pixels. After release the content coasts
// with inertia in real time. The content is not held inside any bounds; a snapping component does that.
class ScrollRect : public Component {
  public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = false;
    bool inertia = true;
    // Fraction of the speed left after one second of coasting.
    float decelerationRate = 0.135f;
    // Canvas units per second.
    Vector2 velocity;

    UiEvent<Vector2> onBeginDrag;
    UiEvent<Vector2> onDrag;
    UiEvent<Vector2> onEndDrag;

    bool dragging() const { return dragging_; }
    void StopMovement() { velocity = {}; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class UiSystem;
    void BeginDrag(Vector2 pointer);
    void Drag(Vector2 pointer, float realDelta);
    void EndDrag(Vector2 pointer);
    void Coast(float realDelta);
    // Moves the content by a pointer motion in logical pixels; returns the move in canvas units.
    Vector2 MoveContent(Vector2 pixelDelta);

    bool dragging_ = false;
    Vector2 lastPointer_;
};

}  // namespace engine
