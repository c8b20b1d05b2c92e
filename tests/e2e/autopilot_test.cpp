// The autopilot plays real runs: it must survive long runs at the top difficulty in every mode.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "runner/PlayerController.h"
#include "scenes/Autopilot.h"
#include "support/HeadlessGame.h"

namespace {

using pimoly::GameController;
using Skin = pimoly::EnumExpression::PlayerSkinType;

// Soaks the game: it starts a headless run per skin, lets the autopilot play, and samples the game
// every 30 frames until enough game time has passed or the runner is dead. Soak gathers what it
// sees in a SoakResult, and the test judges that result afterwards, so a failure can report how
// long the run lasted.
struct SoakResult {
    double gameSeconds = 0;
    bool died = false;
    int maxDifficulty = 0;
    bool sawMirn = false;
    bool sawPower = false;
    int coins = 0;
};

// A game that fails to start returns the default result, whose 0 seconds fail the caller's
// duration check although died stays false.
SoakResult Soak(Skin skin, double gameSecondsWanted, uint32_t seed) {
    engine::AppOptions options;
    options.seed = seed;
    testsupport::HeadlessGame game(options);
    SoakResult r;
    if (!game.ok()) return r;
    // Waits at most 80 times 10 frames for the menu, because the run is started from there.
    for (int i = 0; i < 80 && game.Dump()["status"] != "Main"; ++i) game.Run("frames 10");
    auto& gc = *GameController::instance();
    gc.SetSkin(skin);
    gc.inputEable = true;
    gc.StartGame();
    game.Run("autopilot on");
    auto& run = *pimoly::IngameManager::instance();
    const double start = game.world().time().time();
    while (game.world().time().time() - start < gameSecondsWanted) {
        game.Run("frames 30");
        const auto dump = game.Dump();
        if (dump["status"] != "Ingame" ||
            gc.m_Player->GetStatus() == pimoly::EnumExpression::Player_State::DEADBYCOL ||
            gc.m_Player->GetStatus() == pimoly::EnumExpression::Player_State::DEADBYDROP) {
            r.died = true;
            break;
        }
        r.maxDifficulty = std::max(r.maxDifficulty, run.difficultyLevel);
        r.sawMirn = r.sawMirn || dump["runner"]["mirn"] == true;
        r.sawPower = r.sawPower || dump["runner"]["power"] == true;
        if (const char* dir = std::getenv("PIMOLY_SOAK_SHOTS")) {
            const int t = static_cast<int>(game.world().time().time() - start);
            // The time is cut to whole seconds, so 30.0 and 30.5 both give 30 and the later
            // picture takes the same file name.
            if (t % 30 == 0) {
                game.Run(std::string("screenshot ") + dir + "/soak_" + std::string(ToString(skin)) + "_" +
                         std::to_string(t) + ".png");
            }
        }
    }
    r.gameSeconds = game.world().time().time() - start;
    r.coins = gc.GetMyCoin();
    return r;
}

TEST(Autopilot, SurvivesThreeMinutesAtTheTopDifficultyInEachMode) {
    struct Case {
        Skin skin;
        bool expectPower;
    };
    // Both skins play with seed 11, and only the Fox run is expected to show the power mode.
    for (const Case& c : {Case{Skin::Normal, false}, Case{Skin::Fox, true}}) {
        const SoakResult r = Soak(c.skin, 180.0, 11);
        EXPECT_FALSE(r.died) << "died after " << r.gameSeconds << " s of game time";
        EXPECT_GE(r.gameSeconds, 180.0);
        EXPECT_EQ(r.maxDifficulty, 5);
        EXPECT_TRUE(r.sawMirn) << "the Mirn mode was entered";
        EXPECT_EQ(r.sawPower, c.expectPower);
        EXPECT_GT(r.coins, 10) << "coins collected";
    }
}

}  // namespace
