#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/EnumExpression.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "ui/RunScreens.h"

namespace engine {
class Button;
class Image;
class UiParticles;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine

namespace pimoly {

class GameController;
class PopupCurve;

// A distance in hundredths of a metre as the HUD shows it: metres with two decimals, thousands
// separated by commas, then " M" (12345 -> "123.45 M").
std::string FormatDistance(double score);

// The in-game HUD: score, best, coins, the Mirn gauge, the title that slides away, and the pause and
// continue popups.
class UI_Ingame : public IngameHud {
  public:
    using PopupType = UI_IngameEnums::PopupType;
    enum class PauseBtn { btn_none = 0, btn_restart = 1, btn_home = 2, btn_continue = 3 };
    enum class IngameSpriteType {
        NUM_3 = 0,
        NUM_2 = 1,
        NUM_1 = 2,
        BTN_Y_B = 3,
        BTN_Y = 4,
        MIRN_GAUGE_ON = 5,
        MIRN_ICON_ON = 6,
        MIRN_GAUGE = 7,
        MIRN_ICON = 8,
        MAX = 9,
    };

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void SetActivePopup(bool isActive, PopupType type) override;
    void ChageBestScore() override;
    void SetScoreFont();
    void CheckResetUI();
    void AddMirnGauge(float newValue) override;
    void SetMirnModeGauge(bool isMirn) override;
    void PlayCoinPartice(float time) override;
    void CompleteRewardVideo() { recieveComplete = true; }
    void StopCoroutine() { StopAllSequences(); }

    void OnClick_BTN_Pause();
    void OnClick_BTN_Resume();
    void OnClick_BTN_Restart();
    void OnClick_BTN_Home();
    void OnClick_BTN_UseCoin();
    void OnClick_BTN_ShowAD();
    void OnClick_BTN_ContinueClose();
    // The digit the continue countdown shows (3, 2 or 1); 0 while the continue popup is hidden.
    int ShownCountdownDigit() const;

    void PausePopupClosedCallback();
    void Resume();
    void Restart();
    void GoHome();

    // Widgets, wired by the screen's builder; any may be missing.
    std::array<std::shared_ptr<const engine::Sprite>, static_cast<size_t>(IngameSpriteType::MAX)>
        ingameSpritePool;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Text> txt_pop_coin;
    engine::Ref<engine::Text> txt_bestScore;
    engine::Ref<engine::Text> txt_best;
    engine::Ref<engine::Component> txt_bestAnim;
    engine::Ref<engine::Text> txt_score;
    engine::Ref<engine::Image> img_continueTime;
    engine::Ref<engine::GameObject> obj_Popup;
    engine::Ref<engine::GameObject> obj_Popup_Pause;
    engine::Ref<engine::GameObject> obj_Popup_continue;
    engine::Ref<engine::GameObject> obj_btn_close;
    engine::Ref<engine::Image> img_gauge;
    engine::Ref<engine::Component> gaugeAni;
    engine::Ref<engine::Image> img_icon;
    engine::Ref<engine::UiParticles> obj_coinParticle;
    engine::Ref<engine::UiParticles> obj_bestParticle;
    engine::Ref<engine::RectTransform> titleRect;
    engine::Ref<PopupCurve> popup_pause_curve;

    PauseBtn selectedBtn = PauseBtn::btn_none;
    bool isShowingAd = false;
    float curGaugeValue = 0.0f;
    float chargeTime = 0.5f;
    float titleMoveTime = 1.2f;
    bool isBest = false;
    // The pause popup is open (the run controller stops moving the runner meanwhile).
    bool IsPaused() const override { return isPause; }
    bool isPause = false;
    float continueTime = 4.0f;
    engine::Color bestColor{1.0f, 1.0f, 0.0f, 1.0f};
    bool recieveComplete = false;
    engine::Ref<GameController> m_gameController;
    int32_t bestScore = 0;
    bool isStarted = false;

  private:
    engine::Sequence StartAddMirnGauge(float target);
    engine::Sequence DecreaseMirnGauge();
    engine::Sequence AnimationMoveTitle();
    engine::Sequence CheckTimeContinuePopup();
    void SetOneMorePlay();
    void SetCoinButton();
    void SetCoinLabels();
    void ShowDigit(IngameSpriteType type);
    std::shared_ptr<const engine::Sprite> PoolSprite(IngameSpriteType type) const {
        return ingameSpritePool[static_cast<size_t>(type)];
    }

    // What the labels last showed, so that unchanged frames format nothing.
    int64_t shownScore_ = -1;
    int64_t shownBest_ = -1;
    int32_t shownCoins_ = -1;
};

}  // namespace pimoly
