#include "ui/LoadingIndicator.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "ui/LayoutTable.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

constexpr float kCycleSeconds = 0.9f;
const engine::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};

// The backdrop keeps touches away from the screen under it; the dots sit on a pill of their own, so
// whatever the screen shows under them does not show through.
// clang-format off
const LayoutRow kLoadingLayout[] = {
    //    name        parent anchor                               position      size              sprite
    Image("img_back", "",    engine::AnchorPresets::StretchAll,   {0.0f, 0.0f}, {0.0f, 0.0f},     "").TakesPointer(true).Tinted(kDim),
    Image("img_pill", "",    engine::AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {280.0f, 100.0f}, "ui_loading_back").TakesPointer(false),
};
// clang-format on

}  // namespace

void LoadingIndicator::Update() {
    elapsed_ = std::fmod(elapsed_ + world().time().unscaledDeltaTime(), kCycleSeconds);
    for (size_t i = 0; i < dots.size(); ++i) {
        auto* dot = dots[i].get();
        if (!dot) continue;
        // Each dot peaks a third of a cycle after the one before it.
        const float phase = std::fmod(elapsed_ / kCycleSeconds + 1.0f - static_cast<float>(i) / 3.0f, 1.0f);
        const float glow = 0.5f + 0.5f * std::cos(phase * 6.2831853f);
        dot->color.a = 0.35f + 0.65f * glow;
    }
}

engine::GameObject* BuildLoadingIndicator(engine::World& world, engine::GameObject& parent) {
    auto* root = world.CreateGameObject("obj_loading", &parent);
    // Over every screen and popup, under the fade.
    ScreenCanvas(*root, 80);
    const ScreenLayout b{world, ScreenAtlas()};
    BuildLayout(b, *root, kLoadingLayout);
    auto* indicator = root->AddComponent<LoadingIndicator>();
    // The three dots share a name, so they are not rows (a row's path is unique).
    for (size_t i = 0; i < indicator->dots.size(); ++i) {
        const float x = (static_cast<float>(i) - 1.0f) * 72.0f;
        indicator->dots[i] = b.ImageAt("img_dot", root, engine::AnchorPresets::MiddleCenter, {x, 0.0f},
                                       {56.0f, 56.0f}, "ui_loading_dot", false);
    }
    root->SetActive(false);
    return root;
}

}  // namespace pimoly
