/*
 * Carries the player's state across a scene change. Keep copies it from the outgoing controller
 * into carried_, and HandTo moves it into the next controller and empties carried_, so one Keep
 * serves one HandTo. Another Keep before that replaces what was held.
 */
#include "game/GameSession.h"

#include <utility>

#include "game/GameController.h"

namespace pimoly {

void GameSession::Awake() {
    // A later session does not displace the registered one while that one lives.
    if (s_instance && s_instance.get() != this) return;
    s_instance = this;
}

void GameSession::Keep(const GameController& controller) {
    Carried c;
    c.status = controller.GetStatus();
    c.language = controller.myLanguageType;
    c.skin = controller.curSkinType;
    c.coins = controller.GetMyCoin();
    c.bgm = controller.isBGMSound;
    c.effects = controller.isEffectSound;
    c.bestScore = controller.bestScore();
    c.bestBlock = controller.bestblockIndex();
    c.lastBonusPlayTime = controller.lastBonusPlayTime;
    c.purchaseInfo = controller.purchaseInfo;
    c.rewardInfo = controller.rewardInfo;
    c.bonusFirstPlay = controller.BonusFirstPlay;
    c.equipShield = controller.isEquipShield;
    carried_ = std::move(c);
}

std::optional<GameSession::GameStatus> GameSession::HandTo(GameController& controller) {
    if (!carried_) return std::nullopt;
    Carried c = std::move(*carried_);
    // Emptied before the controller is filled, so a second call returns nothing instead of handing
    // over moved-from tables.
    carried_.reset();
    controller.myLanguageType = c.language;
    controller.curSkinType = c.skin;
    controller.SetMyCoin(c.coins);
    controller.isBGMSound = c.bgm;
    controller.isEffectSound = c.effects;
    controller.SetBestScore(c.bestScore);
    controller.SetBestblockIndex(c.bestBlock);
    controller.lastBonusPlayTime = c.lastBonusPlayTime;
    controller.purchaseInfo = std::move(c.purchaseInfo);
    controller.rewardInfo = std::move(c.rewardInfo);
    controller.BonusFirstPlay = c.bonusFirstPlay;
    controller.isEquipShield = c.equipShield;
    // The status is returned and not applied here; entering it is left to the caller.
    return c.status;
}

}  // namespace pimoly
