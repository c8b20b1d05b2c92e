// The screens' named clips in the real game: the title and Mirn on the main menu, the result titles, and
// that what they animate really moves on screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameController.h"
#include "platform/DateTime.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiTimelinePose.h"
#include "runner/PlayerController.h"
#include "screens/UI_Main.h"
#include "screens/UI_Result.h"
#include "support/HeadlessGame.h"
#include "world/BlockUnit.h"

namespace {

using pimoly::GameController;
using GameStatus = GameController::GameStatus;

// Boots the whole game for each case and keeps pointers to the menu and result screens. They
// belong to the current game, so Boot must run before anything else and replaces them each time.
class ScreenClips : public ::testing::Test {
  protected:
    // The real start through the splash and the logo into the main menu.
    void Boot() {
        // Without this the new game would be built while the old one still lives, because the
        // assignment below destroys the old object only after constructing the new one.
        game.reset();
        game = std::make_unique<testsupport::HeadlessGame>(engine::AppOptions{});
        ASSERT_TRUE(game->ok()) << game->error();
        // Gives the start up to 2000 frames to reach the menu, then lets the check below fail.
        for (int i = 0; i < 400 && Status() != "Main"; ++i) Run("frames 5");
        ASSERT_EQ(Status(), "Main");
        main = game->world().FindIncludingInactive("UIController/UI_Main")->GetComponent<pimoly::UI_Main>();
        result =
            game->world().FindIncludingInactive("UIController/UI_Result")->GetComponent<pimoly::UI_Result>();
        ASSERT_TRUE(main && result);
    }
    std::string Status() {
        const auto status = game->Dump()["status"];
        // While no status is available the value is not a string, and converting it would throw;
        // an empty string just keeps the boot loop waiting.
        return status.is_string() ? status.get<std::string>() : std::string();
    }
    void Run(const std::string& line) { ASSERT_TRUE(game->Run(line)) << game->lastError(); }
    GameController& gc() { return *GameController::instance(); }

    // A run that falls into a hole with no continue left.
    void EndRun() {
        gc().inputEable = true;
        gc().StartGame();
        Run("seconds 1");
        gc().retryCnt = 0;
        // The hole is made by hand and its collision passed straight to the player, so the end of
        // the run does not depend on which blocks the course lays out. The tag has to be set
        // before the collision is reported.
        auto* block = game->world().CreateGameObject("testBlock");
        block->AddComponent<pimoly::BlockUnit>()->blockID = 0;
        block->SetTag("Hole");
        gc().m_Player.get()->OnCollisionObject(*block->AddComponent<engine::BoxCollider2D>());
        for (int i = 0; i < 120 && gc().GetStatus() != GameStatus::Result; ++i) Run("frames 1");
        ASSERT_EQ(gc().GetStatus(), GameStatus::Result);
    }

    // Being active is not enough: the object also needs a TimelinePose, so an animation without
    // one counts as not drawn.
    static bool Drawn(engine::TimelineAnimation* animation) {
        return animation && animation->gameObject().activeInHierarchy() &&
               animation->gameObject().GetComponent<engine::TimelinePose>();
    }

    std::unique_ptr<testsupport::HeadlessGame> game;
    pimoly::UI_Main* main = nullptr;
    pimoly::UI_Result* result = nullptr;
};

// The daily bonus picks Mirn's clip when the menu initializes, and pressing start switches to the
// matching off clip at one and a half times the speed.
TEST_F(ScreenClips, TheMainMenuPlaysTheTitleAndMirnByTheDailyBonus) {
    struct Case {
        const char* name;
        bool available;
        const char* clip;
        const char* offClip;
    };
    const Case cases[] = {{"bonus ready", true, "open", "open_off"},
                          {"bonus waiting", false, "sleep", "sleep_off"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        // A fatal check inside Boot leaves only Boot, so the test has to stop here itself before
        // it uses pointers that may be null.
        ASSERT_FALSE(HasFatalFailure());
        // The last bonus run a minute ago: waiting; two days ago: ready.
        Run("clock 2026-12-22T12:00:00");
        gc().lastBonusPlayTime = engine::DateTime(2026, 12, c.available ? 20 : 22, 11, 59, 0);
        // The menu was already initialized during the boot, so it is run again to choose the clip
        // from the clock and bonus time just set.
        main->Initialize();
        Run("seconds 0.5");
        auto* title = main->sp_title.get();
        auto* mirn = main->sp_mirn.get();
        ASSERT_TRUE(Drawn(title));
        ASSERT_TRUE(Drawn(mirn));
        EXPECT_EQ(title->currentAnimation(), "title");
        EXPECT_TRUE(title->isPlaying());
        EXPECT_EQ(mirn->currentAnimation(), c.clip);
        EXPECT_FLOAT_EQ(mirn->timeScale, 1.0f);
        auto* mirnImage = mirn->gameObject().GetComponent<engine::Image>();
        ASSERT_TRUE(mirnImage && mirnImage->sprite);

        // The title really moves: its place differs across half its loop.
        const auto* titleRect = title->gameObject().GetComponent<engine::RectTransform>();
        // Copied as a value, since the rectangle itself changes while the clip plays.
        const float before = titleRect->anchoredPosition.y;
        Run("seconds 1.2");
        EXPECT_NE(titleRect->anchoredPosition.y, before);
        EXPECT_EQ(title->currentAnimation(), "title");

        // Brings the time since Initialize to 2.7 seconds, so that the start prompt is up and the
        // button takes the click.
        Run("seconds 1");
        Run("click UIController/UI_Main/btn_start");
        Run("frames 1");
        EXPECT_EQ(mirn->currentAnimation(), c.offClip);
        EXPECT_FLOAT_EQ(mirn->timeScale, 1.5f);
        // Mirn fades with the menu while the button contents are already gone.
        Run("seconds 0.4");
        EXPECT_TRUE(mirn->gameObject().activeInHierarchy());
        EXPECT_LT(mirnImage->color.a, 0.2f);
    }
}

// The loops flag also selects the title: a record shows the looping sp_bestscore, anything else
// sp_gameover, and the other one must stay hidden.
TEST_F(ScreenClips, TheResultTitlePlaysByTheRecord) {
    struct Case {
        const char* name;
        double bestBefore;
        const char* clip;
        bool loops;
    };
    const Case cases[] = {{"a new best", 0.0, "bestRecord", true},
                          {"below the best", 1.0e9, "gameover", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boot();
        ASSERT_FALSE(HasFatalFailure());
        // Set after the boot and before the run, so that the end of the run is judged against it.
        gc().SetBestScore(c.bestBefore);
        EndRun();
        Run("frames 2");
        auto* shown = c.loops ? result->sp_bestscore.get() : result->sp_gameover.get();
        auto* hidden = c.loops ? result->sp_gameover.get() : result->sp_bestscore.get();
        ASSERT_TRUE(Drawn(shown));
        EXPECT_FALSE(hidden->gameObject().activeInHierarchy());
        EXPECT_EQ(shown->currentAnimation(), c.clip);
        // The game-over title drops in and settles at its place; the record title keeps pulsing.
        const auto* rect = shown->gameObject().GetComponent<engine::RectTransform>();
        // Long enough for the game-over clip to finish: it must have stopped at height -70 and
        // scale 1, while a looping clip is still playing.
        Run("seconds 3");
        EXPECT_EQ(shown->isPlaying(), c.loops);
        if (!c.loops) {
            EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -70.0f);
            EXPECT_FLOAT_EQ(shown->gameObject().localScale().x, 1.0f);
        }
    }
}

}  // namespace
