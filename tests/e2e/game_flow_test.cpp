// The application from its first scene: logo, main menu, and a run through its states.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/GameController.h"
#include "game/GameData.h"
#include "game/IngameManager.h"
#include "game/SceneLoadManager.h"
#include "platform/ui/Canvas.h"
#include "runner/PlayerController.h"
#include "screens/UI_Ingame.h"
#include "support/HeadlessGame.h"
#include "ui/UIController.h"
#include "world/ItemUnit.h"

namespace {

using pimoly::GameController;
using pimoly::IngameManager;
using State = pimoly::EnumExpression::IngameStateType;

// Drives a headless game with text commands and checks the logo, the states of a run, its speed
// and score, the item rules and scene reloading. Each GameFlow test has its own game: StartRun
// goes through ReachMain to the menu, starts the run and hands the runner to the autopilot. A test
// then acts on the managers directly, lets frames or seconds pass, and reads the outcome from the
// managers or the dump. The logo and scene tests build their own games, since they need other
// window sizes or a given start scene.
class GameFlow : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.ok()) << game.error(); }

    void Frames(int n) { ASSERT_TRUE(game.Run("frames " + std::to_string(n))); }
    void Seconds(double s) { ASSERT_TRUE(game.Run("seconds " + std::to_string(s))); }
    std::string Status() { return game.Dump()["status"].get<std::string>(); }
    GameController& gc() { return *GameController::instance(); }
    IngameManager& run() { return *IngameManager::instance(); }

    // Hands the run controller an item of this kind, as a contact would.
    void Pick(pimoly::EnumExpression::ItemType type) {
        // The tag and the kind are set before CheckItem sees the object. It is destroyed right
        // after the call, so repeated picks leave no items lying in the world for the runner to
        // meet.
        auto* item = game.world().CreateGameObject("item");
        item->SetTag("Item");
        item->AddComponent<pimoly::ItemUnit>()->m_Type = type;
        run().CheckItem(*item);
        game.world().Destroy(item);
    }
    void ReachMain() {
        // The wait is bounded at 400 times 5 frames, so a menu that does not come fails the
        // assertion below instead of hanging the test.
        for (int i = 0; i < 400 && game.Dump()["status"] != "Main"; ++i) Frames(5);
        ASSERT_EQ(Status(), "Main");
    }
    void StartRun() {
        ReachMain();
        gc().inputEable = true;
        gc().StartGame();
        // The autopilot keeps the runner alive while the run's states are looked at.
        ASSERT_TRUE(game.Run("autopilot on"));
        Frames(1);
        ASSERT_EQ(Status(), "Ingame");
    }

    testsupport::HeadlessGame game;
};

TEST_F(GameFlow, StartUpShowsTheLogoThenTheMainMenuAfterTheAnimationTheDelayAndTheFade) {
    Frames(3);
    auto dump = game.Dump();
    EXPECT_EQ(dump["scene"], "game");
    EXPECT_EQ(dump["status"], "Logo");
    // The logo animation lasts 2 s, then 1 s of delay, then the fade covers the screen in 0.35 s.
    Seconds(3.2);
    EXPECT_EQ(Status(), "Logo");
    // With the 3 frames above, about 3.25 s have passed, just short of 2 + 1 + 0.35 = 3.35 s.
    // Another 0.3 s brings it to about 3.55 s, past the end of the fade.
    Seconds(0.3);
    dump = game.Dump();
    EXPECT_EQ(dump["status"], "Main");
    EXPECT_EQ(dump["music"], "LOBBY_BGM");
    EXPECT_EQ(dump["retryCnt"], 1);
    EXPECT_EQ(dump["coins"], 0);
    EXPECT_EQ(dump["owned"], (nlohmann::json{"normal"}));
}

TEST(LogoScreen, TheLogoSettlesCentredAtEveryShapeWithMirnBroughtInFrontAtItsMarkedPoint) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1136, 640}, Case{960, 720}, Case{1512, 640}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::AppOptions options;
        options.width = c.width;
        options.height = c.height;
        testsupport::HeadlessGame game(options);
        ASSERT_TRUE(game.ok()) << game.error();
        ASSERT_TRUE(game.Run("frames 3"));
        auto* mirn = game.world().FindIncludingInactive("UIController/UI_Logo/grp_logo/img_logo_mirn");
        ASSERT_NE(mirn, nullptr);
        // This is a reference to the parent's child list, not a copy, so the check after the next
        // second sees the new order. The last child is the one drawn in front.
        const auto& parts = mirn->parent()->children();
        EXPECT_EQ(parts.front(), mirn) << "Mirn starts behind the title";
        ASSERT_TRUE(game.Run("seconds 1"));
        EXPECT_EQ(parts.back(), mirn) << "and is in front of it after SetMirnZ";
        ASSERT_TRUE(game.Run("seconds 1"));
        ASSERT_EQ(game.Dump()["status"], "Logo");
        // The logical height stays 640 and the width follows the window's shape: 960x720 gives 640
        // * 960 / 720 = 853.3, so the title is expected at x = 426.7.
        const float logicalWidth = 640.0f * static_cast<float>(c.width) / static_cast<float>(c.height);
        const auto title = engine::UiSystem::CenterOf(
            *game.world().FindIncludingInactive("UIController/UI_Logo/grp_logo/img_logo"));
        ASSERT_TRUE(title.has_value());
        EXPECT_NEAR(title->x, logicalWidth / 2.0f, 1.0f);
        EXPECT_LT(title->y, 320.0f) << "above the middle, clear of the ground";
    }
}

TEST_F(GameFlow, ARunCountsEighteenPointsPerSecondAndRampsTheSpeedToTwo) {
    StartRun();
    auto dump = game.Dump();
    EXPECT_EQ(dump["ingameState"], "Ingame_normal");
    EXPECT_EQ(dump["music"], "INGAME_1_BGM");
    const double before = run().GetCurrentScore();
    Seconds(1.0);
    EXPECT_NEAR(run().GetCurrentScore() - before, 18.0, 0.5);

    // Keep the Mirn mode out of the way: it would stop the ramp and restore an older speed.
    pimoly::GameData::instance()->MirnModeNum = 1 << 30;
    // The first step of the ramp adds 0.02, as the power coin test shows. At that size 50 steps
    // would lead from 1.0 to 2.0, so 60 calls also check that the speed stops at the limit. The 70
    // frames are about 1.17 s, enough for one change to finish before the next begins.
    for (int i = 0; i < 60; ++i) {
        run().SpeedUp();
        Frames(70);  // each change takes 1 s of real time
    }
    EXPECT_FLOAT_EQ(game.world().time().timeScale(), 2.0f);
    const double fast = run().GetCurrentScore();
    // The seconds command is not stretched by the game speed, so one of its seconds at scale 2
    // brings 18 * 2 = 36 points.
    Seconds(1.0);
    EXPECT_NEAR(run().GetCurrentScore() - fast, 36.0, 0.5);
    EXPECT_TRUE(gc().playIntegrity.Passes(run().GetCurrentScore(), run().ScoreRate()));
}

TEST_F(GameFlow, FiveMirnCoinsLeadThroughTheMirnModeAndBack) {
    StartRun();
    for (int i = 0; i < 5; ++i) Pick(pimoly::EnumExpression::ItemType::MirnCoin);
    // No frame has run since the fifth coin, so the change of state must happen inside CheckItem
    // itself.
    EXPECT_EQ(run().GetStatus(), State::Ingame_ChangeToMirn);
    const double frozen = run().GetCurrentScore();
    Seconds(0.4);
    EXPECT_DOUBLE_EQ(run().GetCurrentScore(), frozen) << "the run stands still before the Mirn mode";
    // Together with the 0.4 s above this makes 0.6 s, so the standstill must end between those two
    // moments.
    Seconds(0.2);
    EXPECT_EQ(run().GetStatus(), State::Ingame_mirn);
    EXPECT_EQ(game.Dump()["music"], "MIRN_BGM");
    Seconds(5.1);
    EXPECT_EQ(run().GetStatus(), State::Ingame_ChangeToNormal);
    Seconds(1.1);
    EXPECT_EQ(run().GetStatus(), State::Ingame_normal);
    EXPECT_EQ(game.Dump()["music"], "INGAME_1_BGM");
    EXPECT_TRUE(gc().isPlayedMirnIngame);
}

TEST_F(GameFlow, APowerCoinWithADinoSkinDashesAtThreeAndRestoresTheSpeed) {
    StartRun();
    gc().SetSkin(pimoly::EnumExpression::PlayerSkinType::Dino);
    // One step of the ramp lifts the speed to 1.02, which lets the test tell a restored speed from
    // one merely reset to 1.
    run().SpeedUp();
    Seconds(1.2);
    ASSERT_FLOAT_EQ(game.world().time().timeScale(), 1.02f);
    Pick(pimoly::EnumExpression::ItemType::PowerCoin);
    EXPECT_EQ(run().GetStatus(), State::Ingame_power);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(game.world().time().timeScale(), 3.0f);
    EXPECT_EQ(game.Dump()["music"], "DASH_BGM");
    run().SpeedUp();  // ignored in the power mode
    // About 5.1 s after the coin the dash is over, and the old speed is already back while the
    // state is still changing to normal.
    Seconds(4.0);
    EXPECT_EQ(run().GetStatus(), State::Ingame_ChangeToNormal);
    EXPECT_FLOAT_EQ(game.world().time().timeScale(), 1.02f);
    Seconds(1.1);
    EXPECT_EQ(run().GetStatus(), State::Ingame_normal);
    // A count of 1 shows that the call made during the dash was dropped, not saved up for later.
    EXPECT_EQ(run().speedUpCount, 1);
    EXPECT_TRUE(gc().playIntegrity.Passes(run().GetCurrentScore(), run().ScoreRate()));
}

TEST_F(GameFlow, PauseFreezesTheRunAndResumeRestoresTheTimeScaleExactly) {
    StartRun();
    run().SpeedUp();
    Seconds(1.5);
    const float scale = game.world().time().timeScale();
    // The speed has to be saved before the clock is stopped, because ApplySpeed brings back the
    // saved value. In the other order there would be only 0 to return to.
    run().BackupCurrentSpeed();
    game.world().time().SetTimeScale(0.0f);
    const double score = run().GetCurrentScore();
    Seconds(2.0);
    EXPECT_DOUBLE_EQ(run().GetCurrentScore(), score);
    run().ApplySpeed();
    EXPECT_FLOAT_EQ(game.world().time().timeScale(), scale);
    Seconds(0.5);
    EXPECT_GT(run().GetCurrentScore(), score);
    EXPECT_TRUE(gc().playIntegrity.Passes(run().GetCurrentScore(), run().ScoreRate()));
}

TEST_F(GameFlow, ASpeedNeverSetByTheGameFailsTheIntegrityCheck) {
    StartRun();
    Seconds(1.0);
    game.world().time().SetTimeScale(4.0f);  // as a speed hack would
    Seconds(1.0);
    EXPECT_FALSE(gc().playIntegrity.Passes(run().GetCurrentScore(), run().ScoreRate()));
}

TEST_F(GameFlow, EveryChangeOfTheGameSpeedReachesTheIntegrityCheck) {
    StartRun();
    pimoly::GameData::instance()->MirnModeNum = 1 << 30;  // the Mirn mode has its own step below
    auto* runner = gc().m_Player.get();
    auto* hud = pimoly::UIController::instance()->GetUI(pimoly::GameControllerEnums::GameStatus::Ingame);
    ASSERT_NE(hud, nullptr);
    auto* screen = hud->GetComponent<pimoly::UI_Ingame>();
    ASSERT_NE(screen, nullptr);
    struct Step {
        const char* name;
        std::function<void()> act;
        double seconds;  // watched frame by frame afterwards
        bool changesSpeed;
    };
    // The steps share one run and their order matters: resume needs the pause before it, and
    // continue needs the death. Each waits long enough for its change to finish before the next
    // step starts.
    const Step steps[] = {
        {"ramp", [&] { run().SpeedUp(); }, 1.2, true},
        {"power mode and back", [&] { Pick(pimoly::EnumExpression::ItemType::PowerCoin); }, 7.0, true},
        {"pause button", [&] { screen->OnClick_BTN_Pause(); }, 0.5, true},
        {"resume", [&] { screen->Resume(); }, 0.5, true},
        {"Mirn mode and back",
         [&] {
             // A threshold of 1 lets a single coin start the Mirn mode. It is raised again at
             // once, so coins the autopilot collects later cannot start another one in the middle
             // of a step.
             pimoly::GameData::instance()->MirnModeNum = 1;
             Pick(pimoly::EnumExpression::ItemType::MirnCoin);
             pimoly::GameData::instance()->MirnModeNum = 1 << 30;
         },
         7.5, false},
        {"death", [&] { runner->SetStatus(pimoly::EnumExpression::Player_State::DEADBYCOL); }, 0.2, false},
        {"continue", [&] { gc().OneMore(); }, 1.0, true},
        {"ramp again", [&] { run().SpeedUp(); }, 1.2, true},
        {"restart", [&] { gc().Restart(); }, 1.0, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const float before = game.world().time().timeScale();
        step.act();
        // Checked before any frame runs, so a change made directly by the action must be reported
        // at once and not at the next update.
        EXPECT_FLOAT_EQ(gc().playIntegrity.reportedScale(), game.world().time().timeScale());
        // Both start from the speed before the action. A pause drops the speed within the action
        // itself, and the frames alone would show a constant 0.
        float lowest = before, highest = before;
        for (int frame = 0; frame < static_cast<int>(step.seconds * 60.0); ++frame) {
            Frames(1);
            const float scale = game.world().time().timeScale();
            lowest = std::min(lowest, scale);
            highest = std::max(highest, scale);
            ASSERT_FLOAT_EQ(gc().playIntegrity.reportedScale(), scale) << "frame " << frame;
        }
        // A false flag leaves the question open: such a step may change the speed or not, but the
        // reported value must still match in every frame.
        if (step.changesSpeed) {
            EXPECT_NE(lowest, highest) << "the step changed the speed";
        }
    }
    EXPECT_FALSE(gc().playIntegrity.frameViolation());
}

TEST_F(GameFlow, PickUpsFollowTheRunnersModeAndState) {
    using Item = pimoly::EnumExpression::ItemType;
    StartRun();
    auto* runner = gc().m_Player.get();
    // A plain coin (no item component) counts even in the power mode.
    auto* coin = game.world().CreateGameObject("coin");
    coin->SetTag("Item");
    // This sets the mode on the runner alone. The run's own state stays normal, which is why
    // Ingame_normal is expected below even though the runner is in the power mode.
    runner->SetPowerMode(true);
    game.Dump();  // leave the dash sound behind
    run().CheckItem(*coin);
    EXPECT_EQ(gc().GetMyCoin(), 1);
    Pick(Item::MirnCoin);
    Pick(Item::PowerCoin);
    EXPECT_EQ(run().getMirnCoin, 0) << "special coins do nothing in the power mode";
    EXPECT_EQ(run().GetStatus(), State::Ingame_normal);
    runner->SetPowerMode(false);
    Pick(Item::Gold);
    EXPECT_EQ(gc().GetMyCoin(), 2);
    // Mirn coins collected while dead by collision reset the count without a Mirn mode.
    runner->SetStatus(pimoly::EnumExpression::Player_State::DEADBYCOL);
    for (int i = 0; i < 5; ++i) Pick(Item::MirnCoin);
    EXPECT_EQ(run().getMirnCoin, 0);
    EXPECT_EQ(run().GetStatus(), State::Ingame_normal);
    // Holds the sounds since the dump above: one GETCOIN for the plain coin, one for the gold
    // coin, and five GETMIRN for the coins picked while dead. The two special coins refused in the
    // power mode made no sound.
    EXPECT_EQ(game.Dump()["sounds"],
              (nlohmann::json{"GETCOIN", "GETCOIN", "GETMIRN", "GETMIRN", "GETMIRN", "GETMIRN", "GETMIRN"}));
}

TEST_F(GameFlow, PowerCoinsNeedASkinAndTenSecondsBetweenThem) {
    StartRun();
    EXPECT_FALSE(run().IsPossiblePowerCoin()) << "never with the Normal skin";
    gc().SetSkin(pimoly::EnumExpression::PlayerSkinType::Fox);
    EXPECT_TRUE(run().IsPossiblePowerCoin());
    // The wait counts from the creation of a coin, not from its being picked up. 9.9 s is still
    // too early, and 0.2 s more makes 10.1 s, just past the limit.
    run().CreatedPowerCoin();
    Seconds(9.9);
    EXPECT_FALSE(run().IsPossiblePowerCoin());
    Seconds(0.2);
    EXPECT_TRUE(run().IsPossiblePowerCoin());
    EXPECT_TRUE(run().IsPossibleMirnCoin());
    EXPECT_FALSE(run().IsPossibleGoldCoin());
}

TEST_F(GameFlow, TheHangingObstacleChanceGrowsWithDifficultyAndRefusals) {
    StartRun();
    struct Case {
        int difficulty;
        int bonus;
        double expected;  // chance in 100 of r ≤ 7d + 5b
    };
    // With r drawn from 0 to 99, the limit itself counts as a yes. Difficulty 1 without a bonus
    // gives r ≤ 7, which is 8 values or 0.08, and with bonus 10 it gives r ≤ 57, or 0.58.
    // Difficulty 5 with bonus 20 has the limit 135, so every draw passes.
    for (const Case& c : {Case{1, 0, 0.08}, Case{5, 0, 0.36}, Case{1, 10, 0.58}, Case{5, 20, 1.0}}) {
        run().difficultyLevel = c.difficulty;
        run().spiderRateBonus = c.bonus;
        int yes = 0;
        // Over 4000 draws the share strays by less than 0.01 in a typical batch, so the tolerance
        // of 0.03 leaves room for chance but still tells the four cases apart.
        for (int i = 0; i < 4000; ++i) yes += run().MakeSpider() ? 1 : 0;
        EXPECT_NEAR(yes / 4000.0, c.expected, 0.03) << c.difficulty << "/" << c.bonus;
    }
}

TEST_F(GameFlow, TheScoreGrowsOnlyInARun) {
    ReachMain();
    Seconds(1.0);
    EXPECT_DOUBLE_EQ(run().GetCurrentScore(), 0.0);
}

}  // namespace

namespace {

// Counts by name among the root objects, because Find returns a single object and would not reveal
// a second one of the same name.
int CountRoots(engine::World& world, const std::string& name) {
    int n = 0;
    for (auto* root : world.RootObjects()) n += root->name() == name ? 1 : 0;
    return n;
}

TEST(SceneFlow, LoadingTheGameAgainKeepsOneManagerModulesAndOneUIController) {
    testsupport::HeadlessGame game({}, "game");
    ASSERT_TRUE(game.ok());
    game.Run("frames 2");
    // These pointers are taken before any load and compared at the end, to show that the same
    // objects lived through both scene changes and were not replaced by equal ones.
    auto* modules = game.world().Find("ManagerModules");
    auto* ui = game.world().Find("UIController");
    auto* loader = pimoly::SceneLoadManager::instance();
    ASSERT_NE(loader, nullptr);
    int completions = 0;
    loader->LoadSceneAsync("dailyBonus", [&] { ++completions; });
    game.Run("frames 5");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(game.world().scenes().activeSceneName(), "dailyBonus");
    // The second load of the game scene is the critical one, since the scene brings its own
    // managers while the first ones are still alive.
    loader->LoadSceneAsync("game", [&] { ++completions; });
    game.Run("frames 5");
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(CountRoots(game.world(), "ManagerModules"), 1);
    EXPECT_EQ(CountRoots(game.world(), "UIController"), 1);
    EXPECT_EQ(game.world().Find("ManagerModules"), modules);
    EXPECT_EQ(game.world().Find("UIController"), ui);
    EXPECT_NE(pimoly::GameController::instance(), nullptr) << "the controller is found again by name";
}

}  // namespace
