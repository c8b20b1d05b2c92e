// A run played through the automation interface alone: the start button, then the autopilot.
#include <gtest/gtest.h>

#include "support/HeadlessGame.h"

namespace {

TEST(HeadlessRun, StartButtonThenAutopilotPlaysALongRun) {
    engine::AppOptions options;
    options.seed = 3;
    testsupport::HeadlessGame game(options);
    ASSERT_TRUE(game.ok());
    ASSERT_TRUE(game.Run("seconds 4"));
    ASSERT_EQ(game.Dump()["status"], "Main");
    // The status already reads Main, yet this click must do nothing: a second later the game is
    // still on the menu. The same click is sent again two seconds after that check, and only then
    // leads into a run.
    ASSERT_TRUE(game.Run("click UIController/UI_Main/btn_start"));
    ASSERT_TRUE(game.Run("seconds 1"));
    EXPECT_EQ(game.Dump()["status"], "Main") << "a touch before the start prompt is ignored";
    ASSERT_TRUE(game.Run("seconds 2"));
    ASSERT_TRUE(game.Run("click UIController/UI_Main/btn_start"));
    ASSERT_TRUE(game.Run("autopilot on"));
    ASSERT_TRUE(game.Run("seconds 0.6"));
    auto dump = game.Dump();
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["sounds"].front(), "JUMP") << "the start touch is the runner's first jump";
    // The difficulty must match exactly, while score and coins only have to pass a lower bound, so
    // small changes in the autopilot's path do not matter.
    ASSERT_TRUE(game.Run("seconds 90"));
    dump = game.Dump();
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["map"]["difficulty"], 5);
    EXPECT_GT(dump["score"].get<double>(), 1500.0);
    EXPECT_GT(dump["coins"].get<int>(), 0);
}

}  // namespace
