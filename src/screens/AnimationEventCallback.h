#pragma once

#include "platform/Object.h"

namespace pimoly {

// The targets of keyframe events in UI animations: each event's name is one of these operations.
class AnimationEventCallback : public engine::Component {
  public:
    const engine::MessageTable& Messages() const override;

    // End of the shop's closing animation.
    void CloseShop();
    void AchivementInit();
    // The result screen's reward animation reaches the coins.
    void GetCoinReward();
    // End of the main menu's exit animation: the run's widgets come on stage.
    void SetAppearIngame();
    void SetShieldButtonPosition() {}
};

}  // namespace pimoly
