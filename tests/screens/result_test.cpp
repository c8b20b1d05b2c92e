// The result screen after a real run: the presentation chosen by the record, the standing's colours
// and formats, the bonus offer, restart and home through clicks, and the save the result leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "persistence/SaveLoad.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/LocaleManager.h"
#include "runner/PlayerController.h"
#include "scenes/GameScene.h"
#include "scenes/game/ResultScreen.h"
#include "screens/UI_Ingame.h"
#include "screens/UI_Result.h"
#include "services/FirebaseManager.h"
#include "services/SocialManager.h"
#include "support/RunnerGame.h"
#include "world/BlockUnit.h"

namespace {

using pimoly::GameController;
using pimoly::UI_Result;
using GameStatus = GameController::GameStatus;

// Each row works out how far the score lies below the top as a share of the top: 9000 of 10000
// leaves 1000, so 10.0%. Past the top the sum goes negative, 12000 of 10000 being -20 %, and the
// text stays at its floor of 0.01%.
TEST(ResultStanding, ColourAndFormatByDistanceToTheTop) {
    struct Case {
        double score, top;
        const char* text;
        bool nearTop;
    };
    const Case cases[] = {
        {12000.0, 10000.0, "0.01%", true},  // past the top
        {10000.0, 10000.0, "0.01%", true},  // level with it
        {9950.0, 10000.0, "0.50%", true},   // below 1 %: two decimals
        {9000.0, 10000.0, "10.0%", true},
        {5001.0, 10000.0, "50.0%", true},   // just under half way shows rounded but stays green
        {5000.0, 10000.0, "50.0%", false},  // half way is grey
        {0.0, 10000.0, "100.0%", false},
        {0.0, 0.0, "100.0%", false},  // an empty top counts as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " / " + std::to_string(c.top));
        const auto standing = pimoly::ComputeStanding(c.score, c.top);
        EXPECT_EQ(standing.text, c.text);
        // The flag has to be checked apart from the text: 5001 of 10000 is 49.99 % below and 5000
        // is 50 %, yet both print as 50.0%, so only nearTop tells the two rows apart.
        EXPECT_EQ(standing.nearTop, c.nearTop);
    }
}

// Scores count hundredths of a metre, so 123456.7 becomes 1234.567 and prints as 1,234.57. The row
// with 99.5 is a strict one: 0.995 has no exact double and the nearest lies just below it, so
// printing the plain quotient with two decimals would give 0.99 instead of 1.00. Every {0} in the
// text is replaced, and a text without one comes back unchanged.
TEST(ResultShareText, TheDistanceInMetresRoundedToTwoDecimalsWithGroupedThousands) {
    struct Case {
        const char* text;
        double score;
        const char* shared;
    };
    const Case cases[] = {
        {"I ran {0}m!", 123456.7, "I ran 1,234.57m!"},
        {"{0}", 0.0, "0.00"},
        {"{0}", 99.5, "1.00"},  // rounded, where the HUD cuts
        {"{0}", 100000000.0, "1,000,000.00"},
        {"{0} and {0}", 1234.0, "12.34 and 12.34"},
        {"no place", 5000.0, "no place"},
    };
    for (const auto& c : cases) EXPECT_EQ(pimoly::FormatShareResult(c.text, c.score), c.shared) << c.score;
}

class ResultScreen : public testsupport::RunnerGameTest {
  protected:
    void OnLoaded() override {
        // Some tests load a new game in the middle of their body. Clearing the pointer first means
        // that an assertion failing below cannot leave it aimed at the screen of the game before.
        screen = nullptr;
        // The screen is hidden outside the result, so the lookup has to take in inactive objects.
        auto* root = game->world().FindIncludingInactive("UIController/UI_Result");
        ASSERT_NE(root, nullptr);
        // The scene may not build the screen's tree yet; build it here then.
        if (!root->Find("btn_home")) pimoly::BuildResultScreen(game->world(), *root);
        screen = root->GetComponent<UI_Result>();
        ASSERT_NE(screen, nullptr);
    }

    // Asks for the state in the hierarchy, so a child whose own flag is on still counts as hidden
    // under a hidden parent. A null object counts as hidden too.
    bool Shown(engine::GameObject* object) { return object && object->activeInHierarchy(); }
    // Goes through Dump, which also empties the list of sounds played so far. A test that checks
    // sounds must take its dump before it calls this.
    std::string Status() { return game->Dump()["status"].get<std::string>(); }

    // A run of about a second that falls into a hole with no continue left.
    void EndRun() {
        StartRun();
        game->Run("seconds 1");
        // With the retries at zero the fall leads on to the result instead of stopping at a
        // continue offer.
        gc().retryCnt = 0;
        Touch("Hole");
        // Steps single frames, at most 120 or about two seconds, and stops on the first one in the
        // result state. It asks the controller rather than Status(), so the sounds of the result
        // are still there for the caller's own dump.
        for (int i = 0; i < 120 && gc().GetStatus() != GameStatus::Result; ++i) game->Run("frames 1");
        ASSERT_EQ(gc().GetStatus(), GameStatus::Result);
        // The state changes before the screen has finished coming up; this second lets it appear
        // and settle before anything is read or clicked.
        game->Run("seconds 1");
        ASSERT_TRUE(Shown(&screen->gameObject()));
    }

    // Takes a path relative to the result screen. A command can run and still press nothing, which
    // shows only in its output, so both the return value and the text are checked. Taking the
    // output also empties it, and the next click then judges its own text alone.
    void Click(const std::string& path) {
        ASSERT_TRUE(game->Run("click UIController/UI_Result/" + path)) << game->lastError();
        const std::string out = game->TakeOutput();
        EXPECT_EQ(out.find("not pressed"), std::string::npos) << path << ": " << out;
    }

    UI_Result* screen = nullptr;
};

TEST_F(ResultScreen, ThePresentationFollowsTheRecord) {
    struct Case {
        const char* name;
        // Zero is beaten by any run that gets forward at all, while 1.0e9, ten million metres, is
        // out of reach of a run of one second.
        double bestBefore;
        bool newRecord;
        int bonus;
    };
    const Case cases[] = {
        {"a new best", 0.0, true, 50},
        {"below the best", 1.0e9, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh game, so the record, sounds and coins of the row before cannot
        // leak in.
        SetUp();
        // Has to come before the run ends, because the result compares the run with the best held
        // at that moment.
        gc().SetBestScore(c.bestBefore);
        EndRun();
        // One dump serves all the sound checks: a second one would find the list already emptied.
        const auto dump = game->Dump();
        auto played = [&](const char* sound) {
            for (const auto& name : dump["sounds"])
                if (name == sound) return true;
            return false;
        };
        EXPECT_EQ(played("RESULT_BESTSCORE"), c.newRecord);
        EXPECT_EQ(played("RESULT_BESTSCORE_LOOP"), c.newRecord);
        EXPECT_EQ(played("RESULT_GAMEOVER"), !c.newRecord);
        EXPECT_EQ(dump["music"], "GAMEOVER_BGM");
        EXPECT_EQ(gc().isNewRecord, c.newRecord);
        EXPECT_EQ(Shown(screen->obj_bestmirn.get()), c.newRecord);
        EXPECT_EQ(Shown(&screen->obj_gameovermirn->gameObject()), !c.newRecord);
        EXPECT_EQ(Shown(&screen->sp_bestscore->gameObject()), c.newRecord);
        EXPECT_EQ(Shown(&screen->sp_gameover->gameObject()), !c.newRecord);
        EXPECT_EQ(Shown(screen->obj_best_effect.get()), c.newRecord);
        EXPECT_EQ(Shown(screen->obj_bonus.get()), c.newRecord);
        // The amount is written in both cases, even below the best, where the offer that holds it
        // stays hidden.
        EXPECT_EQ(screen->txt_bonusCoin->text(), std::to_string(c.bonus));
        EXPECT_EQ(screen->txt_score->text(),
                  pimoly::FormatDistance(pimoly::IngameManager::instance()->GetCurrentScore()));
        EXPECT_EQ(screen->txt_coin->text(), std::to_string(gc().GetMyCoin()));
        // No leaderboard data: the standing hides and the score takes the lower, larger layout.
        EXPECT_FALSE(Shown(screen->grp_topRank.get()));
        EXPECT_FLOAT_EQ(screen->txt_score->fontSize, 54.0f);
        EXPECT_FALSE(Shown(screen->obj_popup_share.get()));
    }
}

TEST_F(ResultScreen, TheStandingColoursBothLabelsAndMovesTheScore) {
    EndRun();
    const double score = pimoly::IngameManager::instance()->GetCurrentScore();
    // With a score of zero both tops below would be zero as well, count as 1 and give 100.0%, so
    // the percentages would prove nothing.
    ASSERT_GT(score, 0.0);
    screen->SetStanding(score * 4.0);  // 75 % below the top
    EXPECT_TRUE(Shown(screen->grp_topRank.get()));
    EXPECT_EQ(screen->txt_rankscore->text(), "75.0%");
    EXPECT_EQ(screen->txt_rankscore->color, screen->low_rank_color);
    EXPECT_EQ(screen->txt_rank->color, screen->low_rank_color);
    EXPECT_FLOAT_EQ(screen->txt_score->fontSize, 48.0f);
    EXPECT_FLOAT_EQ(screen->txt_score->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition.y,
                    screen->ScorePos[0].y);
    // The top is now half the run's score, so the run is past it and the text drops to the floor.
    // Calling it again on the same screen also shows that the colours set by the first call are
    // replaced.
    screen->SetStanding(score / 2.0);
    EXPECT_EQ(screen->txt_rankscore->text(), "0.01%");
    EXPECT_EQ(screen->txt_rank->color, screen->top_rank_color);
}

TEST_F(ResultScreen, AVideoThatNeverPaysLeavesTheOfferLiveAndAPaymentUsesItOnce) {
    EndRun();
    const int coins = gc().GetMyCoin();
    Click("obj_bonusCoin");
    game->Run("frames 2");
    EXPECT_EQ(gc().GetMyCoin(), coins);
    EXPECT_TRUE(screen->obj_bonusCoin->interactable);
    // Plays the part of a video watched to its end. The coins are added within the call, while the
    // button goes dead by the next frame, hence the single frame run before it is checked.
    screen->CompleteRewardVideo();
    EXPECT_EQ(gc().GetMyCoin(), coins + screen->rewardCoin.GetValue());
    game->Run("frames 1");
    EXPECT_FALSE(screen->obj_bonusCoin->interactable);
    EXPECT_EQ(screen->txt_coin->text(), std::to_string(gc().GetMyCoin()));
    EXPECT_FALSE(Shown(screen->obj_bonus.get()));
    // The paid coins rise beside the purse, and the animation's keyframe bursts the purse's flare.
    EXPECT_EQ(screen->text_coinReward->text(), std::to_string(screen->rewardCoin.GetValue()));
    ASSERT_NE(screen->getcoinAnim.get(), nullptr);
    EXPECT_EQ(screen->getcoinAnim->currentState(), "getcoin");
    ASSERT_NE(screen->particleGetcoinEffect.get(), nullptr);
    // One frame into the animation its keyframe has not been reached. Half a second later the
    // flare is playing, and after about two seconds in all the animator is back in idle.
    EXPECT_FALSE(screen->particleGetcoinEffect->isPlaying());
    game->Run("seconds 0.5");
    EXPECT_TRUE(screen->particleGetcoinEffect->isPlaying());
    game->Run("seconds 1.5");
    EXPECT_EQ(screen->getcoinAnim->currentState(), "idle");
}

TEST_F(ResultScreen, TheSharePopupAndItsButtons) {
    struct Case {
        const char* button;
        const char* event;  // empty: none expected
    };
    const Case cases[] = {
        {"btn_facebook", "result_share_facebook"},
        {"btn_twitter", "result_share_twitter"},
        {"btn_wirra", "result_share_wirra"},
        {"btn_close", ""},
    };
    EndRun();
    auto* analytics = pimoly::FirebaseManager::instance();
    ASSERT_NE(analytics, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A share leaves the popup open for another; only the close control hides it.
        analytics->TakeSentEvents();
        Click("btn_share");
        // Taken straight after the popup opens, so that the next take holds only what the button
        // inside the popup sent.
        const auto opened = analytics->TakeSentEvents();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front().button_click, "result_bt_share");
        EXPECT_TRUE(Shown(screen->obj_popup_share.get()));
        EXPECT_TRUE(Shown(screen->obj_popup_shareBtn.get()));
        Click(std::string("obj_popup_shareBtn/") + c.button);
        const auto sent = analytics->TakeSentEvents();
        if (*c.event) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent.back().name, "PM_SCENE_GAMEOVER_SHARE");
            EXPECT_EQ(sent.back().button_click, c.event);
            // What reached the sharing bridge: the link alone for the first service, the result text else.
            auto* social = pimoly::SocialManager::instance();
            ASSERT_NE(social, nullptr);
            const bool linkOnly = std::string(c.button) == "btn_facebook";
            EXPECT_EQ(social->mURL, linkOnly ? pimoly::SocialManager::ShareLink() : "");
            const std::string text =
                pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::SHARE_RESULT);
            EXPECT_EQ(social->message, linkOnly
                                           ? ""
                                           : pimoly::FormatShareResult(
                                                 text, pimoly::IngameManager::instance()->GetCurrentScore()));
            EXPECT_TRUE(Shown(screen->obj_popup_share.get()));
            // Closes the popup by hand after a share, so the check below holds for every row and
            // the next one starts with it closed.
            Click("obj_popup_shareBtn/btn_close");
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_FALSE(Shown(screen->obj_popup_share.get()));
    }
}

TEST_F(ResultScreen, RestartAndHomeThroughTheirButtonsAndHomeByTheBackKey) {
    struct Case {
        const char* button;
        const char* status;
    };
    for (const Case c : {Case{"btn_restart", "Ingame"}, Case{"btn_home", "Main"}, Case{"", "Main"}}) {
        SCOPED_TRACE(*c.button ? c.button : "the back key");
        SetUp();
        EndRun();
        if (*c.button) {
            Click(c.button);
        } else {
            ASSERT_TRUE(game->Run("key back"));
        }
        // Leaving takes time; three seconds let the transition finish before the state is read.
        game->Run("seconds 3");
        EXPECT_EQ(Status(), c.status);
        EXPECT_FALSE(Shown(&screen->gameObject()));
    }
}

TEST_F(ResultScreen, PressedAgainAndAgainWhileLeavingItLeavesOnce) {
    struct Case {
        const char* button;
        const char* status;
    };
    for (const Case c : {Case{"btn_restart", "Ingame"}, Case{"btn_home", "Main"}, Case{"", "Main"}}) {
        SCOPED_TRACE(*c.button ? c.button : "the back key held");
        SetUp();
        EndRun();
        if (*c.button) {
            // A press every quarter of a second for three seconds: once the screen has gone, the
            // presses find nothing to press.
            for (int i = 0; i < 12; ++i) {
                // Sends the raw command instead of calling Click, which would fail the test on the
                // late presses that find no button.
                ASSERT_TRUE(game->Run(std::string("click UIController/UI_Result/") + c.button))
                    << game->lastError();
                game->Run("frames 14");
            }
        } else {
            // Held for three seconds.
            auto& input = game->app().world().input();
            // The key goes down once and is not released until 180 frames later, so every frame
            // between sees it held.
            input.KeyPressed(engine::Key::Escape);
            game->Run("frames 180");
            input.KeyReleased(engine::Key::Escape);
        }
        game->TakeOutput();
        EXPECT_EQ(Status(), c.status);
        EXPECT_FALSE(Shown(&screen->gameObject()));
    }
}

TEST_F(ResultScreen, TheRunsCoinsAndBestAreInTheFileAfterTheResultAndInTheNextStart) {
    // The process id in the name keeps test processes running side by side out of each other's
    // saves.
    const auto folder =
        std::filesystem::temp_directory_path() / ("pimoly-result-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine::AppOptions options;
    options.dataDir = folder.string();
    int coins = 0;
    double best = 0.0;
    StartGame(options);
    // An odd amount that a fresh save would hardly hold, so a match in the file shows that these
    // coins were written.
    gc().SetMyCoin(321);
    EndRun();
    // Copied out now, since the game that owns them is destroyed before the second one is compared
    // with them.
    coins = gc().GetMyCoin();
    best = gc().bestScore();
    ASSERT_GT(best, 0.0);
    // Read back while the game still runs: leaving the game saves too, which would hide a missing save.
    ASSERT_TRUE(std::filesystem::exists(pimoly::SaveLoad::SavePath()));
    ASSERT_TRUE(pimoly::SaveLoad::Load());
    EXPECT_EQ(pimoly::SaveLoad::data().curGold, coins);
    EXPECT_DOUBLE_EQ(pimoly::SaveLoad::data().bestScore, best);
    EXPECT_EQ(pimoly::SaveLoad::data().playCount, 1);
    // The first game saves as it quits, so it must be gone before the next one reads the same
    // folder.
    game.reset();
    {
        testsupport::HeadlessGame next(options);
        ASSERT_TRUE(next.ok()) << next.error();
        // Waits for the menu in steps of five frames, 2000 at most, so a start that hangs fails
        // the checks below instead of looping for ever.
        for (int i = 0; i < 400 && next.Dump()["status"] != "Main"; ++i) next.Run("frames 5");
        const auto dump = next.Dump();
        EXPECT_EQ(dump["coins"], coins);
        EXPECT_DOUBLE_EQ(dump["bestScore"].get<double>(), best);
    }
    // After the game has gone: quitting saves into the folder again.
    std::filesystem::remove_all(folder);
}

}  // namespace
