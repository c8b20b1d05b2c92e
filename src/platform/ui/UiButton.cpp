/*
 * Gives a pressable screen area its hit rectangle, falling back to the whole logical screen when
 * its width or height is not positive.
 */
#include "platform/ui/UiButton.h"

namespace engine {

void UiButton::OnEnable() {
    UiSystem::For(world()).Add(this);
}

void UiButton::OnDisable() {
    if (auto* system = world().GetSystem<UiSystem>()) system->Remove(this);
}

Rect UiButton::ScreenRect() const {
    if (rect.width > 0.0f && rect.height > 0.0f) return rect;
    const Screen& screen = world().screen();
    return {0.0f, 0.0f, screen.logicalWidth(), screen.logicalHeight()};
}

}  // namespace engine
