#pragma once

#include <functional>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"

namespace engine {

// A pressable screen area in logical pixels (origin top left). The pointer ray cast sees every active
// button; the last one enabled is on top. Released inside the area it was pressed in, it clicks.
class UiButton : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;

    // A rectangle in logical pixels; an empty one covers the whole screen.
    Rect rect;
    bool interactable = true;
    std::function<void()> onClick;

    Rect ScreenRect() const;
};

// Finds the button under the pointer, answers the "pointer over UI" question and delivers clicks.
class UiSystem : public EngineSystem {
  public:
    static UiSystem& For(World& world);

    void OnFrame(World& world) override;
    void OnComponentDestroyed(Component& component) override;
    // The topmost active button at a logical point, or null.
    UiButton* HitAt(Vector2 point) const;

    void Add(UiButton* button);
    void Remove(UiButton* button);

  private:
    std::vector<UiButton*> buttons_;
    UiButton* pressed_ = nullptr;
};

}  // namespace engine
