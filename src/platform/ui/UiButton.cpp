#include "platform/ui/UiButton.h"

#include <algorithm>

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

UiSystem& UiSystem::For(World& world) {
    if (auto* system = world.GetSystem<UiSystem>()) return *system;
    auto* system = world.AddSystem(std::make_unique<UiSystem>());
    World* w = &world;
    world.input().SetPointerOverUiHook([w](Vector2 p) {
        auto* ui = w->GetSystem<UiSystem>();
        return ui && ui->HitAt(p) != nullptr;
    });
    return *system;
}

void UiSystem::Add(UiButton* button) {
    Remove(button);
    buttons_.push_back(button);
}

void UiSystem::Remove(UiButton* button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
    if (pressed_ == button) pressed_ = nullptr;
}

void UiSystem::OnComponentDestroyed(Component& component) {
    if (auto* button = dynamic_cast<UiButton*>(&component)) Remove(button);
}

UiButton* UiSystem::HitAt(Vector2 point) const {
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        if ((*it)->ScreenRect().Contains(point)) return *it;
    }
    return nullptr;
}

void UiSystem::OnFrame(World& world) {
    const Input& input = world.input();
    if (input.GetMouseButtonDown(0)) pressed_ = HitAt(input.mousePosition());
    if (input.GetMouseButtonUp(0) && pressed_) {
        UiButton* button = pressed_;
        pressed_ = nullptr;
        if (HitAt(input.mousePosition()) == button && button->interactable && button->onClick) {
            auto click = button->onClick;  // the handler may disable or destroy its button
            click();
        }
    }
}

}  // namespace engine
