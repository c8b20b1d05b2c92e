#pragma once

#include <cstdint>

#include "core/EnumExpression.h"
#include "platform/Object.h"
#include "ui/RunScreens.h"

namespace engine {
class Image;
class Text;
class UiParticles;
}  // namespace engine

namespace pimoly {

class ImageAnimation;

// The screen over the daily bonus run: the purse, the seconds left with a warning panel for the last
// ones, the start and end notices, and a coin burst for every coin picked up.
class UI_DailyBonus : public DailyBonusHud {
  public:
    using DailyToastPopupType = UI_DailyBonusEnums::DailyToastPopupType;

    const engine::MessageTable& Messages() const override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Initialize();
    void SetActive(bool isActive, DailyToastPopupType popType) override;
    // Starts the countdown of the seconds left, on scaled time like the run's own timer.
    void CheckTimePlay(float timeMax) override;
    // The coin burst, `time` seconds of scaled time from now.
    void PlayCoinPartice(float time);
    void SetWarningPanel(bool isActive);

    engine::Ref<engine::Image> ui_img_start;
    engine::Ref<engine::Image> ui_img_end;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Text> txt_time;
    engine::Ref<ImageAnimation> img_watch;
    engine::Ref<engine::GameObject> obj_warning;
    engine::Ref<engine::UiParticles> obj_coinParticle;

  private:
    void PlayCoinParticeMessage(const engine::MessageArg& arg);
    void SetCoinInfo();
    void SetWatchAnimation(bool on);
    engine::Sequence CheckTimeBonusPlay(float timeMax);
    engine::Sequence PlayCoinParticleAfter(float time);

    int32_t shownCoins_ = -1;
};

}  // namespace pimoly
