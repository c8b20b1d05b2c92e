#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "core/EnumExpression.h"
#include "core/OrderedTable.h"
#include "core/SafeValues.h"
#include "game/PlayIntegrity.h"
#include "platform/DateTime.h"
#include "platform/Instance.h"
#include "resources/SoundPlayer.h"

namespace engine {
class Camera;
}

namespace pimoly {

class MainSceneEffect;
class PlayerController;

// The application controller: the application status machine, the player's progress in memory, and
// the operations the screens call to start, continue, restart and leave runs.
class GameController : public engine::Component {
  public:
    using GameStatus = GameControllerEnums::GameStatus;
    using PlayerSkinType = EnumExpression::PlayerSkinType;
    using LanguageType = EnumExpression::LanguageType;

    static constexpr double REGENTIME_SECONDS = 14400.0;

    static GameController* instance() { return engine::RegisteredOrNamed(s_instance, "GameController"); }

    const engine::MessageTable& Messages() const override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Status.
    void SetStatus(GameStatus newStatus, bool ignoreUIset);
    GameStatus GetStatus() const { return currentStatus; }

    // Coins and records.
    void AddMyCoin(int32_t addValue);
    // Never below 0: a purse that could go negative would be shown and saved so.
    void SetMyCoin(int32_t newValue) { m_myCoin = SafeInt(std::max(newValue, 0)); }
    int32_t GetMyCoin() const { return m_myCoin.GetValue(); }
    bool CheckRecordBestScore();
    bool PurchaseSkin(PlayerSkinType type);
    int GetPurchaseSkinCount() const;
    void SetEquipShield(bool isEquip);
    void OnOffBubble(bool isOn);
    // The progress was replaced from elsewhere (a cloud copy): what this session took from the old one
    // goes with it. The fitted shield was paid from the old purse, and whether the next daily bonus is
    // free is judged again from the new last bonus time.
    void DropSessionState();
    double bestScore() const { return m_bestScore.GetValue(); }
    void SetBestScore(double value) { m_bestScore = SafeDouble(value); }
    int32_t bestblockIndex() const { return m_bestblockIndex.GetValue(); }
    void SetBestblockIndex(int32_t value) { m_bestblockIndex = SafeInt(value); }

    // Runs and screens.
    void StartGame();
    void OneMore();
    void Restart();
    void GoHome();
    void GoDailyBonus();
    void Reset();
    void SetSkin(PlayerSkinType type);
    bool CheckDailyBonusTime();
    // What CheckDailyBonusTime would answer now, without marking the first bonus of the day.
    struct DailyBonusState {
        bool available;
        bool firstPlay;
    };
    DailyBonusState EvaluateDailyBonus() const;
    void CheckPlayData();
    void CheckSystemInfo();
    void SetResolution();
    void InitGameData();

    // Screen helpers.
    engine::Rect RectTransformToScreenSpace(const engine::GameObject& rectTransform) const;
    void SetPositionByResolution(const engine::GameObject& rectTransform);
    engine::Vector2 WorldToViewportPoint(engine::Vector3 worldPos) const;

    // Fields, in declaration order.
    SoundPlayer::BGM mBgmType = SoundPlayer::BGM::INGAME_1_BGM;
    LanguageType myLanguageType = LanguageType::EN;
    engine::Ref<MainSceneEffect> mainSceneEffect;
    GameStatus currentStatus = GameStatus::Main;
    PlayerSkinType curSkinType = PlayerSkinType::Normal;
    SafeInt m_myCoin;
    bool isBGMSound = true;
    bool isEffectSound = true;
    SafeDouble m_bestScore;
    SafeInt m_bestblockIndex;
    engine::DateTime lastBonusPlayTime = engine::DateTime::MinValue();
    std::optional<OrderedTable<bool>> purchaseInfo;
    std::optional<OrderedTable<int32_t>> rewardInfo;
    bool BonusFirstPlay = false;
    engine::Ref<PlayerController> m_Player;
    engine::Ref<engine::Camera> mainCamera;
    bool isEquipShield = false;
    bool isPlayedMirnIngame = false;
    bool isRestart = false;
    int32_t retryCnt = 1;
    bool inputEable = true;
    bool isNewRecord = false;
    PlayIntegrity playIntegrity;
    bool closeAdPopup = false;
    // Scene data: the status this scene opens in when it is the first of the application (the logo in
    // "game", the bonus run in "dailyBonus"). A scene loaded later opens in the status the previous
    // scene's controller left.
    GameStatus openingStatus = GameStatus::Logo;

  private:
    int32_t curMyCoin() const { return m_myCoin.GetValue(); }
    void EnterMain();
    void EnterIngame();
    void EnterDailyBonus();
    // The stage of a bonus run: the menu scenery away, a bonus map, Mirn placed on it.
    void PrepareDailyBonusRun();
    void OpenScene(GameStatus status);
    void EnterResult();
    PlayerController* player() const;

    // The status handed over by the previous scene's controller, if there was one.
    std::optional<GameStatus> carriedStatus_;
    // While this scene opens on the menu that the scene before entered.
    bool menuSoundsPlaying_ = false;
    static inline engine::Ref<GameController> s_instance;
};

}  // namespace pimoly
