#pragma once

#include "platform/Object.h"

namespace pimoly {

// The in-game HUD: score, best, coins, the Mirn gauge and the run popups.
class UI_Ingame : public engine::Component {
  public:
    void ChageBestScore() { ++bestScoreChanges; }
    void AddMirnGauge(int count) { mirnGauge = count; }
    void SetMirnModeGauge(bool isActive) { mirnModeGauge = isActive; }
    void PlayCoinPartice(float /*time*/) { ++coinBursts; }

    // The pause popup is open.
    bool isPause = false;
    int bestScoreChanges = 0;
    int mirnGauge = 0;
    bool mirnModeGauge = false;
    int coinBursts = 0;
};

}  // namespace pimoly
