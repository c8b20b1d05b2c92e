// The in-game HUD: the score text, the continue offer with its countdown, the coin button, the Mirn
// gauge and the pause popup, driven through the real game().
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/FontManager.h"
#include "resources/LocaleManager.h"
#include "runner/PlayerController.h"
#include "scenes/game/IngameScreen.h"
#include "screens/UI_Ingame.h"
#include "support/HeadlessGame.h"

namespace {

using pimoly::GameController;
using pimoly::IngameManager;
using pimoly::UI_Ingame;
using SpriteType = UI_Ingame::IngameSpriteType;
using PopupType = UI_Ingame::PopupType;

// The score counts hundredths of a metre. 12345.99 is first cut to 12345, then shown as 123 whole
// metres and 45 hundredths, with commas grouping the metres by thousands.
TEST(IngameScoreText, MetresWithTwoDecimalsGroupSeparatorsAndTheSuffix) {
    struct Case {
        double score;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0.00 M"},
        {5.0, "0.05 M"},
        {12345.0, "123.45 M"},
        {12345.99, "123.45 M"},  // the score is truncated, never rounded up
        {99999.0, "999.99 M"},
        {100000.0, "1,000.00 M"},
        {123456789.0, "1,234,567.89 M"},
        // Any float: past the 64-bit range the figure stops at its ends, and NaN is nothing.
        {1e300, "92,233,720,368,547,758.07 M"},
        {-1e300, "-92,233,720,368,547,758.08 M"},
        {std::nan(""), "0.00 M"},
        {-250.0, "-2.50 M"},
    };
    // The raw score is streamed so that a failure names its row, since all rows share this one
    // check.
    for (const auto& c : cases) EXPECT_EQ(pimoly::FormatDistance(c.score), c.text) << c.score;
}

// Fixture that owns one headless game and keeps a raw pointer to its HUD. Table tests call SetUp
// again for each row, so a row starts from a fresh game and not from the purse, score or popup
// state the previous row left behind.
class IngameHud : public ::testing::Test {
  protected:
    // A new game for each case of a table.
    void SetUp() override {
        // Cleared first, because an ASSERT further down can return early and the old pointer would
        // then lead into a destroyed game.
        screen = nullptr;
        // The old game goes before the new one is constructed. Assigning the new one directly
        // would keep both alive for a while, although the controllers are reached through a single
        // instance().
        gamePtr.reset();
        engine::AppOptions options;
        // The same seed on each boot keeps the table rows comparable with one another.
        options.seed = 7;
        gamePtr = std::make_unique<testsupport::HeadlessGame>(options);
        // When a test calls SetUp by hand, a failed ASSERT leaves just this function and the row
        // goes on. Only the call made by the framework itself skips the test body.
        ASSERT_TRUE(game().ok()) << game().error();
        // Waits for at most 400 * 5 = 2000 frames and stops early once the menu is up. Running out
        // of frames is reported by the ASSERT after the loop.
        for (int i = 0; i < 400 && game().Dump()["status"] != "Main"; ++i) Frames(5);
        ASSERT_EQ(Status(), "Main");
        auto* root = game().world().FindIncludingInactive("UIController/UI_Ingame");
        ASSERT_NE(root, nullptr);
        // The scene may not build the HUD's tree yet; build it here then.
        if (!root->Find("btn_pause")) pimoly::BuildIngameScreen(game().world(), *root);
        // Fetched after the tree is certain to exist, so the tests can follow the screen's
        // references to its labels, images and popups.
        screen = root->GetComponent<UI_Ingame>();
        ASSERT_NE(screen, nullptr);
    }

    void Frames(int n) { ASSERT_TRUE(game().Run("frames " + std::to_string(n))); }
    // The number travels as command text: to_string writes six decimals, so 1.5 becomes
    // "1.500000".
    void Seconds(double s) { ASSERT_TRUE(game().Run("seconds " + std::to_string(s))); }
    // Presses an element by its path below the HUD. The command can run and still miss, which it
    // reports as "not pressed" in its output, so both the return value and the text are checked.
    // Use it only where the press must land.
    void Click(const std::string& path) {
        ASSERT_TRUE(game().Run("click UIController/UI_Ingame/" + path)) << game().lastError();
        const std::string out = game().TakeOutput();
        EXPECT_EQ(out.find("not pressed"), std::string::npos) << path << ": " << out;
    }
    // get throws when the status is not a string, so this is for use after the boot. The wait in
    // SetUp compares the raw JSON value instead.
    std::string Status() { return game().Dump()["status"].get<std::string>(); }
    // Looked up on each call and not stored, as SetUp may have replaced the game in between.
    GameController& gc() { return *GameController::instance(); }
    IngameManager& run() { return *IngameManager::instance(); }
    // A null object counts as hidden, and so does an active one whose parent is switched off.
    bool Shown(engine::GameObject* object) { return object && object->activeInHierarchy(); }

    // Starts a run through the controller, without going through the menu's start button. The
    // autopilot stays on so that the runner survives while a test looks at the HUD.
    void StartRun() {
        gc().inputEable = true;
        gc().StartGame();
        ASSERT_TRUE(game().Run("autopilot on"));
        Frames(2);
        ASSERT_EQ(Status(), "Ingame");
    }
    // Runs into the first hole or obstacle and waits for the continue offer.
    void DieAndOfferContinue() {
        StartRun();
        ASSERT_TRUE(game().Run("autopilot off"));
        // One frame at a time for up to 3600 frames, so the loop stops on the first frame that
        // shows the offer. The countdown has then hardly begun and the panel is still sliding in,
        // which some tests rely on.
        for (int i = 0; i < 60 * 60 && !Shown(screen->obj_Popup_continue.get()); ++i) Frames(1);
        ASSERT_TRUE(Shown(screen->obj_Popup_continue.get())) << "no continue offer after a minute";
        // The close control has to come up with the offer, or the later checks that it is hidden
        // would prove nothing.
        ASSERT_TRUE(Shown(screen->obj_btn_close.get()));
    }

    std::unique_ptr<testsupport::HeadlessGame> gamePtr;
    testsupport::HeadlessGame& game() { return *gamePtr; }
    // Belongs to the world inside gamePtr and is valid until the next SetUp.
    UI_Ingame* screen = nullptr;
};

TEST_F(IngameHud, TheLabelsFollowTheScoreTheBestAndThePurse) {
    // Both values are set before the run starts. 50000 hundredths make the 500.00 M expected
    // below.
    gc().SetBestScore(50000.0);
    gc().SetMyCoin(1234);
    StartRun();
    Seconds(1.0);
    // No frame runs between reading the score and reading the label, so the two must agree
    // exactly.
    const std::string score = pimoly::FormatDistance(run().GetCurrentScore());
    EXPECT_EQ(screen->txt_score->text(), score);
    EXPECT_EQ(screen->txt_bestScore->text(), "500.00 M");
    EXPECT_EQ(screen->txt_coin->text(), "1234");
    auto* fonts = pimoly::FontManager::instance();
    EXPECT_EQ(screen->txt_score->font(), fonts->GetBitmapFont("numFont_1"));
    // Past the best, the best label shows the running score and the score turns to the best font.
    run().isNewRecord = true;
    // The record is forced by hand, as one second of running does not reach the 500 m stored
    // above.
    screen->ChageBestScore();
    Frames(1);
    EXPECT_EQ(screen->txt_bestScore->text(), screen->txt_score->text());
    EXPECT_TRUE(screen->isBest);
    EXPECT_EQ(screen->txt_score->font(), fonts->GetBitmapFont("numFont_0"));
}

// The extreme values check that the conversion to 32 bits stops at the limit: 2147483647
// hundredths read as 21,474,836.47 M. 123456.7 loses its fraction and becomes 1,234.56 M.
TEST_F(IngameHud, TheBestLabelHoldsAnyStoredBest) {
    struct Case {
        double best;
        const char* text;
    };
    // The label's figure is 32 bits: a larger best shows its top.
    for (const Case& c : {Case{1e300, "21,474,836.47 M"}, Case{2147483647.9, "21,474,836.47 M"},
                          Case{std::nan(""), "0.00 M"}, Case{123456.7, "1,234.56 M"}}) {
        SCOPED_TRACE(c.best);
        // A fresh boot drops the best score and the run of the previous row.
        SetUp();
        gc().SetBestScore(c.best);
        StartRun();
        EXPECT_EQ(screen->txt_bestScore->text(), c.text);
    }
}

// A press takes one second off but stops at 1 s: 3.5 becomes 2.5, while 1.4 becomes 1.0 and not
// 0.4. From exactly 1.0 the next frame already ends the offer and the status turns to Result.
TEST_F(IngameHud, TheContinueCountdownAndTheCloseControl) {
    struct Case {
        const char* name;
        float timeLeft;  // set just before the presses
        int presses;
        float afterPresses;
        bool openAfterOneFrame;
    };
    const Case cases[] = {
        {"1.4 s left: a press leaves 1 s and the next frame ends the offer", 1.4f, 1, 1.0f, false},
        {"a press never takes the time below 1 s", 1.4f, 3, 1.0f, false},
        {"3.5 s left: a press skips one second", 3.5f, 1, 2.5f, true},
        {"no press: the offer goes on", 2.5f, 0, 2.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        DieAndOfferContinue();
        screen->continueTime = c.timeLeft;
        // The handler is called directly, so no frame passes between presses and the time left can
        // be compared with an exact figure.
        for (int i = 0; i < c.presses; ++i) screen->OnClick_BTN_ContinueClose();
        EXPECT_FLOAT_EQ(screen->continueTime, c.afterPresses);
        Frames(1);
        EXPECT_EQ(Shown(screen->obj_Popup_continue.get()), c.openAfterOneFrame);
        EXPECT_EQ(Status(), c.openAfterOneFrame ? "Ingame" : "Result");
        if (!c.openAfterOneFrame) {
            // The close control must go away together with the offer it belongs to.
            EXPECT_FALSE(Shown(screen->obj_btn_close.get()));
        }
    }
}

TEST_F(IngameHud, TheCountdownShowsThreeTwoOneAndGivesUpAfterThreeSeconds) {
    DieAndOfferContinue();
    // A lambda, so that each check reads the sprite shown at that moment and not the one from the
    // start.
    auto digit = [&] { return screen->img_continueTime->sprite; };
    EXPECT_EQ(digit(), screen->ingameSpritePool[static_cast<size_t>(SpriteType::NUM_3)]);
    // The checks fall 1.5 s and 2.5 s into the offer, well away from the moments the digit
    // changes, so a frame more or less does not matter.
    Seconds(1.5);
    EXPECT_EQ(digit(), screen->ingameSpritePool[static_cast<size_t>(SpriteType::NUM_2)]);
    Seconds(1.0);
    EXPECT_EQ(digit(), screen->ingameSpritePool[static_cast<size_t>(SpriteType::NUM_1)]);
    EXPECT_EQ(Status(), "Ingame");
    // The close control reached through the real ray cast skips a second: the offer ends at once.
    Click("obj_Popup/btn_close");
    Frames(1);
    EXPECT_EQ(Status(), "Result");
}

// The price is 100 coins. With 99 the button is off, wears its other face and shows its children
// at half alpha; with 100 it is live and the purse ends at 0.
TEST_F(IngameHud, TheCoinButtonNeedsTheFullPrice) {
    struct Case {
        int coins;
        bool live;
        SpriteType face;
        float childAlpha;
        int coinsAfterClick;
        bool continued;
    };
    const Case cases[] = {
        {99, false, SpriteType::BTN_Y_B, 0.5f, 99, false},
        {100, true, SpriteType::BTN_Y, 1.0f, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        SetUp();
        // The purse is filled before the death, because the button takes its look when the offer
        // opens.
        gc().SetMyCoin(c.coins);
        DieAndOfferContinue();
        auto* buttonObject = screen->obj_Popup_continue->Find("grp_button/btn_coin");
        ASSERT_NE(buttonObject, nullptr);
        EXPECT_EQ(buttonObject->GetComponent<engine::Button>()->interactable, c.live);
        EXPECT_EQ(buttonObject->GetComponent<engine::Image>()->sprite,
                  screen->ingameSpritePool[static_cast<size_t>(c.face)]);
        // The button's children carry their own colour, so the fading is checked on each of the
        // three.
        for (const char* child : {"txt_confirm", "img_coin", "txt_coin"}) {
            auto* graphic = buttonObject->Find(child)->GetComponent<engine::Graphic>();
            EXPECT_FLOAT_EQ(graphic->color.a, c.childAlpha) << child;
        }
        // Run is used in place of Click, since Click would fail the 99 coin row, where the dead
        // button must not be pressed. Here it is enough that the command itself is accepted.
        ASSERT_TRUE(game().Run("click UIController/UI_Ingame/obj_Popup/popup_continue/grp_button/btn_coin"));
        game().TakeOutput();
        // The handler refuses too on its own, whatever reaches it.
        screen->OnClick_BTN_UseCoin();
        Frames(1);
        // The price can be paid just once: after 100 has gone to 0, a further call of the handler
        // finds too little in the purse.
        EXPECT_EQ(gc().GetMyCoin(), c.coinsAfterClick);
        EXPECT_EQ(Shown(screen->obj_Popup_continue.get()), !c.continued);
        if (c.continued) {
            // After the paid continue retryCnt stands at 0, and the run goes on without passing
            // through Result.
            EXPECT_EQ(gc().retryCnt, 0);
            EXPECT_EQ(Status(), "Ingame");
        }
    }
}

TEST_F(IngameHud, TheVideoButtonWithoutAnAdServiceLeavesTheOfferRunning) {
    DieAndOfferContinue();
    // A click during the slide misses, so the panel needs these frames to come to rest first.
    Frames(12);  // the offer has slid in
    Click("obj_Popup/popup_continue/grp_button/btn_ad");
    // No video is ready: the countdown holds while the error dialog is up, and goes on once it is confirmed.
    EXPECT_TRUE(screen->isShowingAd);
    const auto* dialog = engine::Services::device()->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message,
              pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR_ADS));
    const float held = screen->continueTime;
    Frames(6);
    // Compared for exact equality, because a held countdown must not lose even a part of a frame.
    EXPECT_EQ(screen->continueTime, held);
    ASSERT_TRUE(game().Run("answer OK"));
    // Answering clears the flag straight away; no frame has to run in between.
    EXPECT_FALSE(screen->isShowingAd);
    Frames(6);
    EXPECT_LT(screen->continueTime, held);
    EXPECT_TRUE(Shown(screen->obj_Popup_continue.get()));
}

// The wait returns on the first frame of the offer, so the button is still moving. The purse of
// 500 covers the price, which leaves the miss as the one reason why no coins are taken.
TEST_F(IngameHud, AClickOnTheOfferWhileItSlidesInSaysItMissed) {
    gc().SetMyCoin(500);
    DieAndOfferContinue();
    ASSERT_TRUE(game().Run("click UIController/UI_Ingame/obj_Popup/popup_continue/grp_button/btn_coin"));
    EXPECT_NE(game().TakeOutput().find("moved away"), std::string::npos);
    EXPECT_EQ(gc().GetMyCoin(), 500);
}

// Five coins fill the gauge, so 4.9 gives 0.98 and stays inactive, while 4.96 gives 0.992 and
// passes 0.99.
TEST_F(IngameHud, TheGaugeTurnsActiveOnceTheFillReachesPointNineNine) {
    struct Case {
        float mirnCoins;  // out of 5
        bool active;
    };
    const Case cases[] = {{4.0f, false}, {4.9f, false}, {4.96f, true}, {5.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mirnCoins);
        SetUp();
        StartRun();
        screen->AddMirnGauge(c.mirnCoins);
        // Gives the fill time to arrive at its new value before it is read.
        Seconds(0.5);
        const auto face = c.active ? SpriteType::MIRN_GAUGE_ON : SpriteType::MIRN_GAUGE;
        const auto iconFace = c.active ? SpriteType::MIRN_ICON_ON : SpriteType::MIRN_ICON;
        EXPECT_EQ(screen->img_gauge->sprite, screen->ingameSpritePool[static_cast<size_t>(face)]);
        EXPECT_EQ(screen->img_icon->sprite, screen->ingameSpritePool[static_cast<size_t>(iconFace)]);
        // The shine runs over the full gauge only.
        ASSERT_NE(screen->gaugeAni.get(), nullptr);
        EXPECT_EQ(screen->gaugeAni->isActiveAndEnabled(), c.active);
        if (c.active) {
            // An active gauge reads completely full, also when 4.96 coins set it off at 0.992.
            EXPECT_FLOAT_EQ(screen->img_gauge->fillAmount, 1.0f);
        } else {
            EXPECT_NEAR(screen->img_gauge->fillAmount, c.mirnCoins / 5.0f, 0.01f);
        }
    }
}

TEST_F(IngameHud, TheActiveGaugeDrainsInRealTimeAndHoldsWhileThePauseIsOpen) {
    StartRun();
    screen->SetMirnModeGauge(true);
    // The first half second is lead-in. The 2.5 s after it bring the fill to one half, which
    // matches a drain of about five seconds in all.
    Seconds(0.5 + 2.5);
    EXPECT_NEAR(screen->img_gauge->fillAmount, 0.5f, 0.05f);
    Click("btn_pause");
    const float held = screen->img_gauge->fillAmount;
    Seconds(2.0);
    // Two seconds of drain would take off about 0.4, so a gauge that ignored the pause would show
    // up clearly.
    EXPECT_FLOAT_EQ(screen->img_gauge->fillAmount, held);
    Click("obj_Popup/popup_pause/btn_resume");
    // The panel slides out before the run goes on.
    Seconds(3.5);
    ASSERT_FALSE(run().GetPause()) << "the runner died, which holds the drain too";
    EXPECT_EQ(screen->img_gauge->sprite,
              screen->ingameSpritePool[static_cast<size_t>(SpriteType::MIRN_GAUGE)]);
    EXPECT_FLOAT_EQ(screen->img_gauge->fillAmount, 0.0f);
}

TEST_F(IngameHud, PauseThenResumeRestartOrHome) {
    struct Case {
        const char* button;
        const char* status;
        bool scoreKept;
    };
    const Case cases[] = {
        {"btn_resume", "Ingame", true},
        {"btn_restart", "Ingame", false},
        {"btn_home", "Main", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        SetUp();
        StartRun();
        Seconds(2.0);
        // A scale other than 1 shows that resuming restores the earlier value and does not simply
        // set normal speed.
        game().world().time().SetTimeScale(1.5f);
        Click("btn_pause");
        EXPECT_TRUE(screen->isPause);
        EXPECT_TRUE(Shown(screen->obj_Popup_Pause.get()));
        EXPECT_FALSE(Shown(screen->obj_Popup_continue.get()));
        EXPECT_FALSE(Shown(screen->obj_btn_close.get()));
        EXPECT_FLOAT_EQ(game().world().time().timeScale(), 0.0f);
        const double frozen = run().GetCurrentScore();
        Seconds(1.0);
        // A whole second passes in real time, yet the score must be exactly the same, as the time
        // scale is 0.
        EXPECT_EQ(run().GetCurrentScore(), frozen);

        Click(std::string("obj_Popup/popup_pause/") + c.button);
        // The choice waits for the panel to slide out, and the game stays frozen meanwhile.
        Frames(2);
        // Two frames after the click the panel is still on its way out, so the pause must still be
        // in force.
        EXPECT_TRUE(screen->isPause);
        EXPECT_TRUE(Shown(screen->obj_Popup_Pause.get()));
        EXPECT_FLOAT_EQ(game().world().time().timeScale(), 0.0f);
        // Restart and home go under the fade, which runs in real time while the game stands still.
        Seconds(1.5);
        EXPECT_FALSE(screen->isPause);
        EXPECT_FALSE(Shown(screen->obj_Popup_Pause.get()));
        EXPECT_EQ(Status(), c.status);
        if (c.scoreKept) {
            EXPECT_NEAR(game().world().time().timeScale(), 1.5f, 0.001f);
            // The 1.5 s above also cover the slide, and what remains is enough for the score to
            // grow again.
            EXPECT_GT(run().GetCurrentScore(), frozen);
        } else {
            // The old run had more than two seconds behind it and a restarted one has less than
            // 1.5 s, so a lower score means that it began anew.
            EXPECT_LT(run().GetCurrentScore(), frozen);
        }
    }
}

// The handler is called directly to show that it refuses by itself. The continue offer must stay
// open, with no pause popup over it.
TEST_F(IngameHud, PausingADeadRunnerDoesNothing) {
    DieAndOfferContinue();
    screen->OnClick_BTN_Pause();
    EXPECT_FALSE(screen->isPause);
    EXPECT_TRUE(Shown(screen->obj_Popup_continue.get()));
    EXPECT_FALSE(Shown(screen->obj_Popup_Pause.get()));
}

}  // namespace
