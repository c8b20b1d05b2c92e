#include "runner/PlayerController.h"

namespace pimoly {

const engine::MessageTable& PlayerController::Messages() const {
    static const engine::MessageTable table = engine::MessageTable::For<PlayerController>({
        {"OnTouchEvent", &PlayerController::OnTouchEvent},
        {"Reset", &PlayerController::Reset},
    });
    return table;
}

void PlayerController::UpdatePosition() {}

void PlayerController::SetStatus(Player_State newState) {
    curState = newState;
}

void PlayerController::SetAniStatus(Player_AniState newState, bool isException) {
    if (newState == curAniState && !isException) return;
    curAniState = newState;
}

void PlayerController::SetPosition(float pos_x, float pos_y) {
    auto p = gameObject().localPosition();
    gameObject().SetLocalPosition({pos_x, pos_y, p.z});
}

void PlayerController::ChangeEffect(float /*time*/, bool isMirn) {
    (void)isMirn;
    ++changeEffectsPlayed;
}

void PlayerController::StartInvincibleMode(float /*time*/) {
    isInvincibleMode = true;
}

void PlayerController::OneMoreChance() {
    SetStatus(Player_State::WALK);
}

void PlayerController::Reset() {
    StopAllSequences();
    Initialize();
}

void PlayerController::Initialize() {
    isPowerMode = false;
    isMirnMode = false;
    jumpCount = 0;
    isInvincibleMode = false;
    curState = Player_State::NONE;
}

void PlayerController::ShowShield(bool isOn) {
    if (auto* shield = shieldEffect.get()) shield->SetActive(isOn);
}

void PlayerController::OnTouchEvent() {
    if (ignoreInput) return;
    ++touches;
}

}  // namespace pimoly
