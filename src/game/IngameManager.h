#pragma once

#include "core/EnumExpression.h"
#include "core/SafeValues.h"
#include "platform/Instance.h"

namespace pimoly {

class PlayerController;
class IngameHud;

// Runs one run: the run state machine, the score, the speed ramp (the engine's time scale), the item
// rules, the pick-ups, and the timers of the power and Mirn modes.
class IngameManager : public engine::Component {
  public:
    using IngameStateType = EnumExpression::IngameStateType;

    static IngameManager* instance() { return engine::RegisteredOrNamed(s_instance, "IngameManager"); }

    const engine::MessageTable& Messages() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    void Initialize();
    void Restart();
    void SetStatus(IngameStateType type);
    IngameStateType GetStatus() const { return m_status; }
    void SetPause(bool pause);
    bool GetPause() const { return isPaused; }
    void BackupCurrentSpeed();
    void ApplySpeed();
    // The one way the game changes its speed (the engine's time scale): the play-time check sees every
    // value set here, and a speed it has not seen fails the run.
    void SetTimeScale(float scale);
    void UpdateScore();
    double GetCurrentScore() const { return m_curScore.GetValue(); }
    void CheckItem(engine::GameObject& item);
    void SpeedUp();
    bool IsPossiblePowerCoin() const;
    bool IsPossibleMirnCoin() const { return m_status == IngameStateType::Ingame_normal; }
    bool IsPossibleGoldCoin() const { return m_status == IngameStateType::Ingame_mirn; }
    void CreatedPowerCoin();
    bool MakeSpider();
    int32_t deadBlockID() const { return m_blockID; }
    void SetDeadBlockID(int32_t id) { m_blockID = id; }
    // Points per second of game time (the score rate).
    double ScoreRate() const;

    // Fields, in declaration order.
    IngameStateType m_status = IngameStateType::Ingame_none;
    bool isPaused = false;
    engine::Ref<PlayerController> m_player;
    int32_t speedUpCount = 0;
    float scoreLerpValue = 2.0f;
    int32_t getGoldCoin = 0;
    int32_t getMirnCoin = 0;
    SafeDouble m_curScore;
    float timeMaxChangeMode = 1.0f;
    float timeMaxPowerMoode = 5.0f;
    float timeMaxMirnMode = 5.0f;
    int32_t difficultyLevel = 1;
    int32_t spiderRateBonus = 0;
    float checkRunTime = 0.0f;
    engine::Ref<IngameHud> ingameUI;
    float origin_speed = 0.0f;
    float pause_speed = 0.0f;
    float speed = 0.0f;
    float speedUpPercentage = 0.02f;
    float speedUpMax = 2.0f;
    float powerSpeedUpMax = 3.0f;
    float curSpeed = 0.09f;
    bool isPossiblePowerCoin = true;
    SafeFloat PowercoinTime;
    int32_t m_blockID = 0;
    bool isChanging = false;
    float changeRunTime = 0.0f;
    engine::SequenceHandle speedUpSequence;
    bool isNewRecord = false;

  private:
    engine::Sequence ChangeSpeed(float startTime, float destTime, float duringTime, bool isPower);
    engine::Sequence ChangePowerToNormal(float timeMax, IngameStateType next_status);
    engine::Sequence CheckCreatePowerCoin();
    void StartSpeedChange(float destTime);
    void ResetRun();
    PlayerController* player() const { return m_player.get(); }
    IngameHud* ui();

    static inline engine::Ref<IngameManager> s_instance;
};

}  // namespace pimoly
