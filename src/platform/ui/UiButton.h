#pragma once

#include <functional>

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

namespace engine {

// A pressable screen area in logical pixels (origin top left), for screens not yet laid out on a canvas.
// The ray cast sees these below every canvas, the last one enabled on top. Released inside the area it
// was pressed in, it clicks.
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

}  // namespace engine
