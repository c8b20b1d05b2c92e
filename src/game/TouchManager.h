#pragma once

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/Drawable.h"

namespace pimoly {

class PlayerController;

// A stand-alone way to play the runner without the run controller: presses make it jump, every physics
// step moves it, and an on-screen "change" button swaps Tamo and Mirn. The run controller moves the runner
// every frame and the application controller forwards every press, so with both in a scene the runner
// would move twice and jump twice: whenever an active run controller is present this component disables
// itself before it touches the runner.
class TouchManager : public engine::Component, public engine::Overlay {
  public:
    // The "change" button, in logical screen pixels measured from the top right corner's x.
    static constexpr float kButtonRightInset = 150.0f;
    static constexpr float kButtonTop = 50.0f;
    static constexpr float kButtonWidth = 120.0f;
    static constexpr float kButtonHeight = 60.0f;

    engine::Ref<PlayerController> player;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    int overlayOrder() const override { return 900; }
    void DrawOverlay(engine::RenderContext& context) override;

    // The button's rectangle on the current screen.
    engine::Rect ChangeButtonRect() const;
    // Whether an active, enabled run controller is in the world; this component then stays out of the way.
    bool RunControllerPresent() const;

  private:
    bool StandAside();
    void OnPress(PlayerController& runner);
    void UpdateChangeButton(PlayerController& runner);

    bool buttonHeld_ = false;
};

}  // namespace pimoly
