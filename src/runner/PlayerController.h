#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Instance.h"

namespace engine {
class Animator;
class Collider2D;
class ParticleSystem;
}  // namespace engine

namespace pimoly {

class BlockUnit;
class Player;
class PlayerStun;

// The runner: the object the player steers with one touch. It keeps the movement and animation states,
// turns touches into jumps, moves itself once per frame along the jump curves, classifies its contacts
// (coins, ground, obstacles, holes), dies and comes back, and carries the power and Mirn modes and the skins.
class PlayerController : public engine::Component {
  public:
    using Player_State = EnumExpression::Player_State;
    using Player_AniState = EnumExpression::Player_AniState;
    using PlayerSkinType = EnumExpression::PlayerSkinType;
    using CharacterName = PlayerControllerEnums::CharacterName;

    // Ground levels (local y): the main menu's deck, and the run's ground. A run starts a hair above its
    // ground so that its first frame lands.
    static constexpr float kMenuLandY = -1.872f;
    static constexpr float kRunLandY = -2.14f;
    static constexpr float kRunStartY = -2.13f;
    // Jump tops: the first jump of a run, and every later one (2.04 above the run's ground).
    static constexpr float kFirstJumpMaxY = -1.0f;
    static constexpr float kJumpMaxAfterLanding = -0.1f;
    // Where the runner runs once it has drifted in from the left.
    static constexpr float kRunningPlaceX = -2.454f;

    const engine::MessageTable& Messages() const override;
    void Awake() override;
    void Start() override;

    // Movement and states.
    void UpdatePosition();
    void SetStatus(Player_State newState);
    Player_State GetStatus() const { return curState; }
    void SetAniStatus(Player_AniState newState, bool isException);
    void CallbackAnimation();
    void SetPosition(float pos_x, float pos_y);
    void SetLandYPosition(float pos_y) { landY = pos_y; }
    void SetJumpMaxYPosition(float pos_y) { landMaxY = pos_y; }
    bool CheckMoveRangeOut(float posY) const;
    void Initialize();
    void Reset();
    void ChangePlayerObject(CharacterName character);

    // Contacts, death and the continue.
    void OnCollisionObject(engine::Collider2D& coll);
    void StartInvincibleMode(float time);
    void OneMoreChance();

    // Modes and skins.
    void SetSkin(PlayerSkinType type);
    PlayerSkinType GetSkinType() const { return skinType; }
    void SetMirnMode(bool isMirn);
    void SetPowerMode(bool isPower);
    bool IsMirnMode() const { return isMirnMode; }
    bool IsPowerMode() const { return isPowerMode; }
    void setEffectPowerMode(bool isPower);
    void PowerModeInactiveEffect();
    void ChangeEffect(float time, bool isMirn);
    void PlayChangeEffect();
    void ChangeProcessByMirnMode(bool isMirn);
    // The shield bubble, shown while a shield is equipped.
    void ShowShield(bool isOn);

    // Delivered by name: a press forwarded by the application controller.
    void OnTouchEvent();

    // Fields, from the scene where the scene sets them.
    float landY = 0.0f;
    float landMaxY = kFirstJumpMaxY;
    float accel = 0.0f;
    engine::Vector3 origin_pos_player;
    PlayerSkinType skinType = PlayerSkinType::Normal;
    bool isPowerMode = false;
    bool isMirnMode = false;
    int32_t jumpCount = 0;
    float jumprumTime = 0.0f;
    Player_State curState = Player_State::NONE;
    Player_AniState curAniState = Player_AniState::WALK;
    engine::Ref<engine::Animator> playerAnim;
    engine::Ref<engine::Animator> feverAnimator;
    engine::Ref<Player> obj_player;
    engine::Vector3 obj_playerLocPos;
    bool ignoreInput = false;
    bool ignoreMove = false;
    engine::Ref<engine::ParticleSystem> resurrectionEffect;
    engine::Ref<engine::GameObject> shieldEffect;
    engine::Ref<engine::ParticleSystem> mHitEffect;
    engine::Ref<engine::GameObject> obj_DashEffect;
    engine::Ref<engine::GameObject> changeEffect;
    CharacterName curCharacterName = CharacterName::Tamo;
    std::vector<engine::Ref<Player>> cmp_Players;
    std::vector<engine::Vector3> cmp_PlayersLocPos;
    engine::Ref<PlayerStun> stunEffect;
    engine::Ref<BlockUnit> currentBlockInfo;
    bool isInvincibleMode = false;
    std::array<engine::Vector3, 3> resurrectionPos{engine::Vector3{-3.33f, -1.23f, -7.0f},
                                                   engine::Vector3{-1.96f, -1.23f, -7.0f},
                                                   engine::Vector3{-3.22f, -1.23f, -7.0f}};
    float MoveYRange = 2.04f;
    float jumpStartY = 0.0f;
    float limit_x = kRunningPlaceX;

    // Presses delivered to the runner, whether or not they made it jump.
    int touches = 0;

  private:
    struct MoveRule;
    MoveRule CurrentMoveRule() const;
    // A Mirn jump's rise and range are shared out among the jumps since the landing.
    float MirnJumpShare() const;
    void PutCharacterBack();
    void FireTrigger(engine::Animator* animator, const char* trigger);
    float CurveUp(float t) const;
    float CurveDown(float t) const;

    engine::Sequence ConfirmResult(float waittime);
    engine::Sequence Retry();
    engine::Sequence CheckTimeInvincibleMode(float timeMax);
    engine::Sequence ChangeCharacterEffect(engine::Ref<engine::GameObject> obj, float time,
                                           std::function<void()> onFinish);
    engine::Sequence FoxPowerMode();
    void StartFoxPowerMode();
};

}  // namespace pimoly
