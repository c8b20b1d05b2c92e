/*
 * Pins the tuned numbers of GameData and checks its lookups by skin, its weighted item draw and
 * how its instance is found. The tests share a fixture that puts one GameData on an object named
 * GameController in a bare world and seeds the shared random generator, so the draws repeat from
 * run to run. The start-up test adds a second component to see which values a scene may change,
 * and the instance test follows the pointer through renaming, destruction and replacement.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "game/GameData.h"
#include "platform/Random.h"
#include "platform/World.h"

namespace pimoly {
namespace {

using Skin = EnumExpression::PlayerSkinType;
using Prob = EnumExpression::ProbType;

class GameDataTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Random::Shared().InitState(99u); }

    // Must stay above data: members are initialised in the order they are declared, and data is
    // created in this world.
    engine::World world;
    GameData* data = world.CreateGameObject("GameController")->AddComponent<GameData>();
};

TEST_F(GameDataTest, HoldsTheTunedValues) {
    EXPECT_EQ(data->speedValue, 8.0f);
    EXPECT_EQ(data->shield_coin, 50);
    EXPECT_EQ(data->retry_coin.GetValue(), 100);
    EXPECT_EQ(data->purchaseValue, 1500);
    // This wrapped float may read back 1/256 off, whereas the wrapped integer above must be exact.
    EXPECT_NEAR(data->dailyBonusPlayTime.GetValue(), 10.0f, 1.0f / 256.0f);
    EXPECT_EQ(data->dailyBonusRegenTime, 4);
    EXPECT_EQ(data->resultBonusCoin, 10);
    EXPECT_EQ(data->moveXspeed, 5.0f);
    EXPECT_NEAR(data->invincibleTimeMax.GetValue(), 2.0f, 1.0f / 256.0f);
    EXPECT_EQ(data->MirnModeNum, 5);
    EXPECT_EQ(data->alpha_half, (engine::Color{1.0f, 1.0f, 1.0f, 0.5f}));
}

TEST_F(GameDataTest, StartUpValuesWinOverSceneValues) {
    GameData* fromScene = nullptr;
    {
        // Start-up waits for the batch to close, so it runs over the values set in this block:
        // retry_coin goes from 1 back to 100 and the single animation row becomes four, while
        // shield_coin keeps its 70.
        engine::World::BuildBatch batch(world);
        fromScene = world.CreateGameObject("Other")->AddComponent<GameData>();
        fromScene->retry_coin = SafeInt(1);
        fromScene->invincibleTimeMax = SafeFloat(30.0f);
        fromScene->mapObsAnimationInfo = {{1, 2, 3, 4}};
        fromScene->shield_coin = 70;  // construction values are the scene's to change
    }
    EXPECT_EQ(fromScene->retry_coin.GetValue(), 100);
    EXPECT_NEAR(fromScene->invincibleTimeMax.GetValue(), 2.0f, 1.0f / 256.0f);
    EXPECT_EQ(fromScene->mapObsAnimationInfo.size(), 4u);
    EXPECT_EQ(fromScene->shield_coin, 70);
}

TEST_F(GameDataTest, InstanceIsTheComponentOfGameController) {
    EXPECT_EQ(GameData::instance(), data);

    // Kept while it lives, even once its object can no longer be found by name.
    data->gameObject().SetName("Renamed");
    EXPECT_EQ(GameData::instance(), data);

    world.Destroy(&data->gameObject());
    // The destruction is checked after a step; instance() must then give null and not the pointer
    // it kept.
    world.Step(1.0 / 60.0);
    EXPECT_EQ(GameData::instance(), nullptr);

    GameData* next = world.CreateGameObject("GameController")->AddComponent<GameData>();
    EXPECT_EQ(GameData::instance(), next);
}

TEST_F(GameDataTest, PowerCoinRateBySkin) {
    const std::pair<Skin, int32_t> cases[] = {
        {Skin::Normal, 0},          {Skin::Dino, 3}, {Skin::Fox, 5},
        {Skin::Tiger, 7},           {Skin::Max, 0},  {static_cast<Skin>(-1), 0},
        {static_cast<Skin>(42), 0},
    };
    for (const auto& [skin, rate] : cases) {
        SCOPED_TRACE(static_cast<int>(skin));
        EXPECT_EQ(GameData::GetRatePowerCoin(skin), rate);
    }
}

TEST_F(GameDataTest, ItemDrawFollowsTheWeights) {
    struct Case {
        Skin skin;
        std::array<int, 4> weights;  // mirncoin, powercoin, gold, none
    };
    const Case cases[] = {
        {Skin::Normal, {30, 0, 10, 40}}, {Skin::Dino, {30, 3, 10, 40}}, {Skin::Fox, {30, 5, 10, 40}},
        {Skin::Tiger, {30, 7, 10, 40}},  {Skin::Max, {30, 0, 10, 40}},
    };
    // At a probability near one half the standard deviation is about 0.0018, so the 0.01 tolerance
    // is some 5.6 of them; fewer draws would need a wider one.
    constexpr int kDraws = 80000;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.skin));
        std::array<int, 5> counts{};
        for (int i = 0; i < kDraws; ++i) {
            const auto outcome = static_cast<int>(data->GetGenerateItem(c.skin));
            ASSERT_GE(outcome, 0);
            ASSERT_LT(outcome, 4);  // never max
            ++counts[static_cast<size_t>(outcome)];
        }
        // The weights are relative: with Tiger they add up to 87, so gold falls to 10 / 87, about
        // 0.115, from 10 / 80 = 0.125 with Normal.
        const double sum = c.weights[0] + c.weights[1] + c.weights[2] + c.weights[3];
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (c.weights[i] == 0) {
                EXPECT_EQ(counts[i], 0);  // no power coin without a skin that brings them
            } else {
                // More than five standard deviations at this many draws.
                EXPECT_NEAR(counts[i] / double(kDraws), c.weights[i] / sum, 0.01);
            }
        }
    }
}

TEST_F(GameDataTest, ObstacleInfoBySkin) {
    using Row = GameData::ObstacleInfo;
    // A skin without a row gives zeros rather than a read past the table.
    const std::pair<Skin, Row> cases[] = {
        {Skin::Normal, {16, 17, 23, 21}}, {Skin::Dino, {13, 1, 1, 21}}, {Skin::Fox, {13, 1, 1, 21}},
        {Skin::Tiger, {13, 1, 1, 31}},    {Skin::Max, {0, 0, 0, 0}},    {static_cast<Skin>(-1), {0, 0, 0, 0}},
    };
    for (const auto& [skin, row] : cases) {
        SCOPED_TRACE(static_cast<int>(skin));
        EXPECT_EQ(data->GetMapObstacleInfo(skin), row);
    }
}

}  // namespace
}  // namespace pimoly
