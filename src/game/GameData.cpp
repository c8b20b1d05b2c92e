/*
 * Holds the game's tunable numbers and draws the item for a block by weight. Awake fills the
 * masked values and the obstacle rows, so it has to run before they are read. A draw first writes
 * the skin's power-coin rate into the shared weights.
 */
#include "game/GameData.h"

#include <cstddef>

#include "platform/Random.h"

namespace pimoly {

GameData* GameData::instance() {
    GameData* found = engine::RegisteredOrNamed(s_instance, "GameController");
    if (found) s_instance = found;
    return found;
}

void GameData::Awake() {
    retry_coin = SafeInt(Defaults::retry_coin);
    dailyBonusPlayTime = SafeFloat(Defaults::dailyBonusPlayTime);
    invincibleTimeMax = SafeFloat(Defaults::invincibleTimeMax);
    mapObsAnimationInfo = {
        {16, 17, 23, 21},  // Normal
        {13, 1, 1, 21},    // Dino
        {13, 1, 1, 21},    // Fox
        {13, 1, 1, 31},    // Tiger
    };
}

EnumExpression::ProbType GameData::GetGenerateItem(PlayerSkinType skinType) {
    probs[static_cast<std::size_t>(ProbType::powercoin)] = GetRatePowerCoin(skinType);
    int32_t sum = 0;
    for (int32_t weight : probs) sum += weight;
    int32_t r = engine::Random::Shared().Range(0, sum);
    // Takes weights off r until r falls inside a slot. With weights 30, 0, 10, 40, a draw of 35
    // leaves 5 after the first slot and lands in the third; a zero weight cannot be hit.
    for (std::size_t i = 0; i < probs.size(); ++i) {
        if (r < probs[i]) return static_cast<ProbType>(i);
        r -= probs[i];
    }
    return ProbType::none;
}

int32_t GameData::GetRatePowerCoin(PlayerSkinType skinType) {
    switch (skinType) {
        case PlayerSkinType::Dino:
            return 3;
        case PlayerSkinType::Fox:
            return 5;
        case PlayerSkinType::Tiger:
            return 7;
        default:
            return 0;
    }
}

GameData::ObstacleInfo GameData::GetMapObstacleInfo(PlayerSkinType skinType) const {
    const auto index = static_cast<int32_t>(skinType);
    // The table is empty until Awake, so this check also covers an early call.
    if (index < 0 || static_cast<std::size_t>(index) >= mapObsAnimationInfo.size()) return {};
    return mapObsAnimationInfo[static_cast<std::size_t>(index)];
}

}  // namespace pimoly
