#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/EnumExpression.h"
#include "core/SafeValues.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "services/FirebaseManager.h"

namespace engine {
class Animator;
class Button;
class Image;
class UiParticles;
class RectTransform;
class Sprite;
class Text;
class TimelineAnimation;
}  // namespace engine

namespace pimoly {

// How far the run's score is below the leaderboard's top: the percentage shown, its text and whether it
// counts as close to the top (green) or far from it (grey).
struct ResultStanding {
    float percent = 0.0f;
    std::string text;
    bool nearTop = false;
};
// The result's share text: "{0}" becomes the distance in metres with two decimals and grouped thousands.
std::string FormatShareResult(const std::string& text, double score);

ResultStanding ComputeStanding(double score, double topScore);

// The result screen after a run: the score with the new-best or game-over presentation, the standing
// against the leaderboard's top, the purse, the bonus coins for a video, and home, restart, shop and
// share.
class UI_Result : public engine::Component {
  public:
    enum class ResultSpriteType {
        SHOP_NORMAL = 0,
        SHOP_DINO = 1,
        SHOP_FOX = 2,
        SHOP_TIGER = 3,
        BTN_Y_B = 4,
        BTN_Y = 5,
        COIN_M = 6,
        MOV_ICON_OFF = 7,
        COIN_OFF = 8,
        MOV_ICON2 = 9,
        GAMEOVER_TAMO = 10,
        MAX = 11,
    };

    const engine::MessageTable& Messages() const override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void Initialize();
    void CheckAchivement();
    void SetScore();
    // The standing display for a known top score, or its hidden, larger-score layout without one.
    void SetStanding(std::optional<double> topScore);
    void SetBonusCoin(bool isActive);
    void SetSharePopup(bool isActive);
    void SetCoinInfo();
    void SetShopButton();
    void SetActiveBestScoreEffect(bool isActive);
    void CompleteRewardVideo();
    void OnRewardCoinEffect();

    void OnClick_BTN_Home();
    void OnClick_BTN_Restart();
    void OnClick_BTN_Shop();
    void OnClick_BTN_Share();
    void OnClick_BTN_ShareClose() { SetSharePopup(false); }
    void OnClick_BTN_Facebook();
    void OnClick_BTN_Twitter();
    void OnClick_BTN_Wirra();
    void OnClick_BTN_Movie();
    void GoHome();

    // Widgets, wired by the screen's builder; any may be missing.
    std::array<std::shared_ptr<const engine::Sprite>, static_cast<size_t>(ResultSpriteType::MAX)>
        resultSpritePool;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Text> txt_score;
    engine::Ref<engine::Text> txt_bonusCoin;
    engine::Ref<engine::TimelineAnimation> sp_gameover;
    engine::Ref<engine::TimelineAnimation> sp_bestscore;
    engine::Ref<engine::GameObject> obj_bestmirn;
    engine::Ref<engine::Image> obj_gameovermirn;
    engine::Ref<engine::GameObject> obj_bonus;
    engine::Ref<engine::GameObject> obj_popup_share;
    engine::Ref<engine::GameObject> obj_popup_shareBtn;
    engine::Ref<engine::Image> obj_btn_shop;
    engine::Ref<engine::GameObject> obj_best_effect;
    engine::Ref<engine::GameObject> obj_best_effect_paper;
    engine::Ref<engine::Animator> getcoinAnim;
    engine::Ref<engine::Text> text_coinReward;
    engine::Ref<engine::Text> txt_rankscore;
    engine::Ref<engine::Text> txt_rank;
    engine::Ref<engine::GameObject> grp_topRank;
    engine::Ref<engine::Button> obj_bonusCoin;
    engine::Ref<engine::UiParticles> particleGetcoinEffect;
    engine::Ref<engine::GameObject> ptcBestscoreEffect;
    engine::Ref<engine::GameObject> ptcBestscorePaperEffect;

    // The score label's place with the standing shown [0] and without it [1].
    std::array<engine::Vector2, 2> ScorePos{engine::Vector2{0.0f, 9.12f}, engine::Vector2{0.0f, -4.62f}};
    SafeInt rewardCoin{0};
    bool recieveComplete = false;
    // Once restart or home has begun the fade, further presses (or a held back key) must not start it
    // again: each new fade would put the leaving off for as long as the presses go on.
    bool leaving_ = false;
    bool isStarted = false;
    engine::Color top_rank_color{126.0f / 255.0f, 1.0f, 0.6f, 1.0f};
    engine::Color low_rank_color{155.0f / 255.0f, 155.0f / 255.0f, 155.0f / 255.0f, 1.0f};

  private:
    void GetRewardCoin();
    void Share(SocialManagerEnums::SocialType type, FirebaseManager::EventType event);
    std::shared_ptr<const engine::Sprite> PoolSprite(ResultSpriteType type) const {
        return resultSpritePool[static_cast<size_t>(type)];
    }
};

}  // namespace pimoly
