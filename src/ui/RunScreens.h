#pragma once

#include "core/EnumExpression.h"
#include "platform/Object.h"

namespace pimoly {

// What a run tells the screen over it. The run controllers and the runner sit below the screens, so they
// reach their screen through these faces, which the screens implement; the screen objects are found
// through UIController by game status.

// The in-game HUD, as the run and the runner see it.
class IngameHud : public engine::Component {
  public:
    using PopupType = UI_IngameEnums::PopupType;

    // While the pause popup is up the runner does not move.
    virtual bool IsPaused() const = 0;
    virtual void SetActivePopup(bool isActive, PopupType type) = 0;
    virtual void ChageBestScore() = 0;
    virtual void AddMirnGauge(float newValue) = 0;
    virtual void SetMirnModeGauge(bool isMirn) = 0;
    // The coin burst, `time` seconds of scaled time from now.
    virtual void PlayCoinPartice(float time) = 0;
};

// The screen over the daily bonus run, as its manager sees it.
class DailyBonusHud : public engine::Component {
  public:
    using DailyToastPopupType = UI_DailyBonusEnums::DailyToastPopupType;

    virtual void SetActive(bool isActive, DailyToastPopupType popType) = 0;
    // Starts the countdown of the seconds left.
    virtual void CheckTimePlay(float timeMax) = 0;
};

}  // namespace pimoly
