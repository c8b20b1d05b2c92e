// The runner's splash into a hole and its dash trail, in the real game scene.
#include <gtest/gtest.h>

#include <string>

#include "game/GameController.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "runner/Player.h"
#include "runner/PlayerController.h"
#include "runner/RunnerEffects.h"
#include "scenes/GameScene.h"
#include "scenes/stage/WorldBuilder.h"
#include "support/RunnerGame.h"
#include "world/BlockUnit.h"

namespace {

using pimoly::GameController;
using pimoly::PlayerController;
using State = pimoly::EnumExpression::Player_State;
using Skin = pimoly::EnumExpression::PlayerSkinType;
using GameStatus = GameController::GameStatus;

// Reaches the effects through the scene's own objects: the splash by its name, the trail through
// the runner. None of these lookups is checked, so a scene built without one of the objects
// crashes the test instead of failing an expectation.
class RunnerEffects : public testsupport::RunnerGameTest {
  protected:
    engine::SpriteRenderer& body() {
        return *runner().obj_player->gameObject().GetComponent<engine::SpriteRenderer>();
    }
    pimoly::WaterSplash& splash() {
        return *game->world().Find("waterSplash")->GetComponent<pimoly::WaterSplash>();
    }
    pimoly::DashTrail& trail() { return *runner().obj_DashEffect->GetComponent<pimoly::DashTrail>(); }

    void StartRun() {
        RunnerGameTest::StartRun();
        // The autopilot keeps the real world's holes and obstacles from ending the run meanwhile.
        game->Run("autopilot on");
        // Covers the jump that opens a run, so the tests begin with the runner on the ground.
        game->Run("seconds 1.5");
        ASSERT_EQ(runner().GetStatus(), State::WALK);
    }
};

TEST_F(RunnerEffects, AFallSplashesOnceWhereTheRunnerMeetsTheSurfaceAndSinksBehindIt) {
    StartRun();
    // Kept before the fall, because the fall changes it and the continue has to bring back exactly
    // this value.
    const int ownOrder = body().sortingOrder;
    Touch("Hole");
    // The feet reach the surface a few frames into the fall, not at the contact.
    EXPECT_EQ(splash().count(), 0);
    // Going one frame at a time stops the game on the frame of the splash, so the positions
    // compared below are those of that moment. Thirty frames without a splash end the loop, and
    // the check after it fails.
    for (int i = 0; i < 30 && splash().count() == 0; ++i) game->Run("frames 1");
    ASSERT_EQ(splash().count(), 1);
    EXPECT_TRUE(splash().isPlaying());
    const engine::Vector3 at = splash().gameObject().position();
    EXPECT_FLOAT_EQ(at.y, splash().surfaceY);
    EXPECT_LT(splash().surfaceY, pimoly::world_layout::kGroundTopY);
    EXPECT_NEAR(at.x, runner().obj_player->gameObject().position().x, 0.01f);
    EXPECT_LT(body().sortingOrder, 0) << "behind the ground and the hole's liquid";

    game->Run("seconds 0.6");
    EXPECT_EQ(splash().count(), 1) << "once per fall, though the runner falls on";
    EXPECT_FALSE(splash().isPlaying());

    // Back from the continue the runner is drawn as before, and the next fall splashes again.
    gc().OneMore();
    // The runner is back about a second after the continue; the rest is slack.
    game->Run("seconds 1.1");
    ASSERT_EQ(runner().GetStatus(), State::WALK);
    EXPECT_EQ(body().sortingOrder, ownOrder);
    // Holes are ignored for two seconds after a continue, so an earlier contact would cause no
    // fall. The autopilot keeps the run alive meanwhile.
    game->Run("seconds 2.0");
    Touch("Hole");
    game->Run("seconds 0.5");
    // The count runs on over the whole game: one from the first fall and one from this.
    EXPECT_EQ(splash().count(), 2);
}

TEST_F(RunnerEffects, AnObstacleDeathMakesNoSplash) {
    StartRun();
    Touch("Obstacle_bottom");
    ASSERT_EQ(runner().GetStatus(), State::DEADBYCOL);
    // Longer than a fall needs to reach the surface, so a splash that came late would be seen too.
    game->Run("seconds 1");
    EXPECT_EQ(splash().count(), 0);
}

TEST_F(RunnerEffects, TheDashTrailsAfterImagesOfTheRunnerForTheDashOnly) {
    gc().SetSkin(Skin::Dino);
    StartRun();
    runner().SetPowerMode(true);
    game->Run("frames 20");
    ASSERT_TRUE(runner().obj_DashEffect->activeInHierarchy());
    EXPECT_GE(trail().shownGhosts(), 4);
    const float bodyX = body().gameObject().position().x;
    for (const auto& ghost : trail().ghosts) {
        const engine::SpriteRenderer* g = ghost.get();
        ASSERT_NE(g, nullptr);
        // The list also holds after-images that are not shown at the moment; only the shown ones
        // have a place and an order to check.
        if (!g->gameObject().activeInHierarchy()) continue;
        EXPECT_TRUE(g->sprite) << "an after-image shows one of the runner's own frames";
        EXPECT_LT(g->gameObject().position().x, bodyX) << "after-images fall behind";
        EXPECT_LT(g->sortingOrder, body().sortingOrder);
    }

    runner().SetPowerMode(false);
    game->Run("frames 1");
    EXPECT_FALSE(runner().obj_DashEffect->activeInHierarchy());
    // The next dash starts without the last one's trail.
    runner().SetPowerMode(true);
    game->Run("frames 1");
    // One is allowed, since the new dash may drop its first after-image in this very frame. A
    // trail left over from before would show four or more.
    EXPECT_LE(trail().shownGhosts(), 1);
}

}  // namespace
