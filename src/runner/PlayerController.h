#pragma once

#include "game/EnumExpression.h"
#include "platform/Instance.h"

namespace pimoly {

class BlockUnit;

// The runner: its movement state, animation state, ground heights and modes. Movement, jumps,
// collisions and the character modes build on these fields.
class PlayerController : public engine::Component {
  public:
    using Player_State = EnumExpression::Player_State;
    using Player_AniState = EnumExpression::Player_AniState;
    using PlayerSkinType = EnumExpression::PlayerSkinType;

    const engine::MessageTable& Messages() const override;

    // Moves the runner one frame (called by the run controller).
    void UpdatePosition();
    void SetStatus(Player_State newState);
    Player_State GetStatus() const { return curState; }
    void SetAniStatus(Player_AniState newState, bool isException);
    void SetPosition(float pos_x, float pos_y);
    void SetLandYPosition(float pos_y) { landY = pos_y; }
    void SetJumpMaxYPosition(float pos_y) { landMaxY = pos_y; }
    void SetSkin(PlayerSkinType type) { skinType = type; }
    PlayerSkinType GetSkinType() const { return skinType; }
    void SetMirnMode(bool isMirn) { isMirnMode = isMirn; }
    void SetPowerMode(bool isPower) { isPowerMode = isPower; }
    bool IsMirnMode() const { return isMirnMode; }
    bool IsPowerMode() const { return isPowerMode; }
    void PlayChangeEffect() { ++changeEffectsPlayed; }
    void ChangeEffect(float time, bool isMirn);
    void StartInvincibleMode(float time);
    void OneMoreChance();
    void Reset();
    void Initialize();
    void ShowShield(bool isOn);

    // Sent by name: a press forwarded by the application controller, and a reset.
    void OnTouchEvent();

    float landY = 0.0f;
    float landMaxY = -1.0f;
    PlayerSkinType skinType = PlayerSkinType::Normal;
    bool isPowerMode = false;
    bool isMirnMode = false;
    int32_t jumpCount = 0;
    Player_State curState = Player_State::NONE;
    Player_AniState curAniState = Player_AniState::WALK;
    bool ignoreInput = false;
    bool ignoreMove = false;
    bool isInvincibleMode = false;
    engine::Ref<engine::GameObject> shieldEffect;
    engine::Ref<BlockUnit> currentBlockInfo;

    int touches = 0;
    int changeEffectsPlayed = 0;
};

}  // namespace pimoly
