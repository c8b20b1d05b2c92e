// The dash poses: the dino's dash plays on Tamo's animator, the tiger's changes no animation.
#include <gtest/gtest.h>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/animation/Animator.h"
#include "runner/PlayerController.h"
#include "support/HeadlessGame.h"
#include "world/ItemUnit.h"

namespace {

using Skin = pimoly::EnumExpression::PlayerSkinType;

TEST(DashPose, DinoDashesOnTamosAnimatorAndComesBack) {
    struct Case {
        Skin skin;
        const char* during;
    };
    // Each skin gets a game of its own, so no pose or power mode carries over. Tiger expects
    // "walk" because Tamo's animator simply keeps running during that dash.
    for (const Case& c : {Case{Skin::Dino, "fever"}, Case{Skin::Fox, "fever"}, Case{Skin::Tiger, "walk"}}) {
        testsupport::HeadlessGame game;
        ASSERT_TRUE(game.ok());
        game.Run("seconds 4");
        auto& gc = *pimoly::GameController::instance();
        gc.SetSkin(c.skin);
        gc.inputEable = true;
        gc.StartGame();
        game.Run("seconds 1.5");  // landed from the start jump
        auto* tamo = gc.m_Player->gameObject().Find("Tamo")->GetComponent<engine::Animator>();
        auto* coin = game.world().CreateGameObject("power");
        coin->SetTag("Item");
        coin->AddComponent<pimoly::ItemUnit>()->m_Type = pimoly::EnumExpression::ItemType::PowerCoin;
        // The coin is handed straight to the item check, so the test does not depend on the runner
        // reaching it. Its tag and type must be set before this call.
        pimoly::IngameManager::instance()->CheckItem(*coin);
        game.Run("frames 2");
        EXPECT_EQ(tamo->currentState(), c.during) << ToString(c.skin);
        // Long enough for power mode to run out, which the next check confirms before the pose is
        // looked at.
        game.Run("seconds 7");
        EXPECT_FALSE(gc.m_Player->IsPowerMode());
        EXPECT_NE(tamo->currentState(), "fever") << ToString(c.skin) << " leaves the dash pose";
    }
}

}  // namespace
