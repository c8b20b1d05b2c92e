#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/EnumExpression.h"
#include "core/SafeValues.h"
#include "platform/Instance.h"
#include "platform/Math.h"

namespace pimoly {

// The game's tunable numbers, on the scene object "GameController" beside the application controller.
class GameData : public engine::Component {
  public:
    using PlayerSkinType = EnumExpression::PlayerSkinType;
    using ProbType = EnumExpression::ProbType;
    using ObstacleInfo = std::array<int32_t, 4>;

    // The GameData of the object "GameController", found on first use and kept while it lives.
    static GameData* instance();

    // Sets the values that scene data must not override.
    void Awake() override;

    // The item a block carries, drawn by weight; the power-coin weight is the skin's rate.
    ProbType GetGenerateItem(PlayerSkinType skinType);
    static int32_t GetRatePowerCoin(PlayerSkinType skinType);
    // The skin's row of mapObsAnimationInfo; all zeros for a skin without a row.
    ObstacleInfo GetMapObstacleInfo(PlayerSkinType skinType) const;

    // The values as shipped: what a GameData starts from, and what code reads where no GameData is in
    // the scene (a screen built alone in a test).
    struct Defaults {
        static constexpr float speedValue = 8.0f;
        static constexpr int32_t shield_coin = 50;
        static constexpr int32_t retry_coin = 100;
        static constexpr int32_t purchaseValue = 1500;
        static constexpr float dailyBonusPlayTime = 10.0f;
        static constexpr int32_t dailyBonusRegenTime = 4;
        static constexpr int32_t resultBonusCoin = 10;
        static constexpr float moveXspeed = 5.0f;
        static constexpr float invincibleTimeMax = 2.0f;
        static constexpr int32_t MirnModeNum = 5;
        static constexpr engine::Color alpha_half{1.0f, 1.0f, 1.0f, 0.5f};
    };

    float speedValue = Defaults::speedValue;  // world scroll speed, units per second of scaled time
    int32_t shield_coin = Defaults::shield_coin;
    SafeInt retry_coin;                               // price of a continue paid with coins
    int32_t purchaseValue = Defaults::purchaseValue;  // price of a skin
    SafeFloat dailyBonusPlayTime;                     // seconds
    // Hours from the start of a daily bonus run to the next.
    int32_t dailyBonusRegenTime = Defaults::dailyBonusRegenTime;
    int32_t resultBonusCoin = Defaults::resultBonusCoin;
    float moveXspeed = Defaults::moveXspeed;
    SafeFloat invincibleTimeMax;                      // seconds after the Mirn mode ends
    std::vector<ObstacleInfo> mapObsAnimationInfo;    // one row per skin, by skin number
    int32_t MirnModeNum = Defaults::MirnModeNum;      // Mirn coins that start the Mirn mode
    engine::Color alpha_half = Defaults::alpha_half;  // tint of buttons that cannot be used

  private:
    // Weights indexed by ProbType; the power-coin slot holds the rate of the last draw.
    std::array<int32_t, 4> probs{30, 0, 10, 40};

    static inline engine::Ref<GameData> s_instance;
};

}  // namespace pimoly
