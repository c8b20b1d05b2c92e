// The main menu driven through the real game: the start prompt, the shield offer, the sound switches,
// the back key with its quit dialog, the daily bonus countdown and taps on buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/SaveLoad.h"
#include "platform/DateTime.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Main.h"
#include "services/NetworkManager.h"
#include "support/HeadlessGame.h"
#include "ui/UIController.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using pimoly::GameController;
using pimoly::UI_Main;

// The two values below a second pin the rounding: 0.4 and -0.6 both give 00:00:00, where flooring
// would turn -0.6 into minus one second. The last case is 86400 + 3661 seconds, one day plus 1 h 1
// min 1 s, so the day stands before a dot and the hours start again from 01.
TEST(MainBonusCountdownText, WholeSecondsTowardZeroWithDaysInFront) {
    struct Case {
        TimeSpan remaining;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan::FromSeconds(4 * 3600 - 1), "03:59:59"},
        {TimeSpan::FromSeconds(59.999), "00:00:59"},  // cut, never rounded up
        {TimeSpan::FromSeconds(0.4), "00:00:00"},
        {TimeSpan::FromSeconds(-0.6), "00:00:00"},  // still standing until a whole second is over
        {TimeSpan::FromSeconds(86400 + 3661), "1.01:01:01"},
    };
    for (const auto& c : cases) EXPECT_EQ(pimoly::FormatBonusCountdown(c.remaining), c.text) << c.text;
}

// Drives a complete headless game by text commands and looks at the result through its dump and
// its object tree. SetUp boots one game per test; tests that loop over cases which change lasting
// state call Boot again to begin from a new game.
class MainMenu : public ::testing::Test {
  protected:
    void SetUp() override { Boot(); }

    // Tears the old game down before it builds the next, so two never exist side by side. The
    // screen pointer is cleared first because it points into the old game's world. A fatal
    // assertion here leaves Boot alone, not the test that called it, and screen then stays null
    // unless the lookup was reached.
    void Boot() {
        screen = nullptr;
        gamePtr.reset();
        engine::AppOptions options;
        gamePtr = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game().ok()) << game().error();
        // Polls instead of waiting a fixed time: at most 400 rounds of 5 frames, 2000 frames in
        // all, and it stops at the first round that finds the menu. The assertion after the loop
        // turns running out of rounds into a failure.
        for (int i = 0; i < 400 && Status() != "Main"; ++i) Frames(5);
        ASSERT_EQ(Status(), "Main");
        auto* root = game().world().FindIncludingInactive("UIController/UI_Main");
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->Find("grp_shield"), nullptr) << "the scene builds the menu's tree";
        screen = root->GetComponent<UI_Main>();
        ASSERT_NE(screen, nullptr);
        Frames(1);
        // Puts the menu into its starting state by hand. Tests that later change the purse or the
        // last bonus time call this again, or a narrower method such as SetShopButton, before they
        // check what is shown.
        screen->Initialize();
    }

    testsupport::HeadlessGame& game() { return *gamePtr; }
    void Frames(int n) { ASSERT_TRUE(game().Run("frames " + std::to_string(n))); }
    void Seconds(double s) { ASSERT_TRUE(game().Run("seconds " + std::to_string(s))); }
    // True when the element was really pressed through the ray cast.
    bool Click(const std::string& path) {
        // Two outcomes are kept apart: a command that cannot run fails the test here, while one
        // that ran without reaching its target merely makes Click return false. That lets a test
        // expect a click not to land, as the 49 coin shield case does.
        EXPECT_TRUE(game().Run("click UIController/UI_Main/" + path)) << game().lastError();
        return game().TakeOutput().find("not pressed") == std::string::npos;
    }
    // Gives an empty string when the dump holds no status string. The polling loops compare
    // against a name, so they keep waiting in that case, where a plain get would throw.
    std::string Status() {
        const auto status = game().Dump()["status"];
        return status.is_string() ? status.get<std::string>() : std::string();
    }
    // Fetched anew at each use, because Boot replaces the game and a reference kept from before
    // would belong to the old one. There is no null check, so call it after a successful Boot.
    GameController& gc() { return *GameController::instance(); }
    engine::GameObject* Object(const std::string& path) {
        return game().world().FindIncludingInactive("UIController/UI_Main/" + path);
    }
    // An object that does not exist counts as not shown, so a path must be spelt right for an
    // EXPECT_FALSE on it to say anything about the menu.
    bool Shown(const std::string& path) {
        auto* o = Object(path);
        return o && o->activeInHierarchy();
    }
    // The prompt comes up some two seconds after the menu does, so this belongs right after a Boot
    // or a return to the menu. It also fails the caller's test when the prompt is late.
    void WaitForPrompt() {
        Seconds(2.1);
        ASSERT_TRUE(Shown("obj_start"));
    }

    std::unique_ptr<testsupport::HeadlessGame> gamePtr;
    // Borrowed from the game's world, which gamePtr owns; valid until the next Boot.
    UI_Main* screen = nullptr;
};

TEST_F(MainMenu, StartIsIgnoredBeforeThePromptAndHandsOverHalfASecondAfter) {
    Seconds(1.0);
    EXPECT_FALSE(Shown("obj_start"));
    // The result is left unchecked because it does not matter whether the press lands this early.
    // What counts is that 1.5 seconds later, three times the hand-over, the status is still Main,
    // so the early press was not stored up for later.
    Click("btn_start");
    Seconds(1.5);
    EXPECT_EQ(Status(), "Main");
    ASSERT_TRUE(Shown("obj_start"));
    EXPECT_TRUE(Click("btn_start"));
    // 0.4 s after the press is still the menu and 0.4 + 0.2 = 0.6 s is the run, which brackets the
    // half-second hand-over from both sides.
    Seconds(0.4);
    EXPECT_EQ(Status(), "Main");
    Seconds(0.2);
    EXPECT_EQ(Status(), "Ingame");
}

// A start pressed just after the daily bonus button used to leave the start button dead for the rest of
// the session: the bonus run's scene hid the menu before the start handed over (found by a soak run).
TEST_F(MainMenu, AStartCutShortByTheDailyBonusRunLeavesTheButtonWorking) {
    WaitForPrompt();
    ASSERT_TRUE(Click("obj_grp_bonus/grp_mirncontents/btn_dailybonus"));
    ASSERT_TRUE(Click("btn_start"));
    Seconds(2);
    ASSERT_EQ(Status(), "DailyBonus");
    // The bonus run ends by itself without input; it gets up to 60 seconds, checked once a second.
    // The prompt then has to come up afresh before the start button can be tried again.
    for (int i = 0; i < 60 && Status() != "Main"; ++i) Seconds(1);
    ASSERT_EQ(Status(), "Main");
    WaitForPrompt();
    EXPECT_TRUE(Click("btn_start"));
    Seconds(0.6);
    EXPECT_EQ(Status(), "Ingame");
}

TEST_F(MainMenu, ShieldNeedsExactlyItsPrice) {
    struct Case {
        int coins;
        bool offered;
        int coinsAfter;
    };
    // One coin below the price, the price itself and one above: 49 is refused and stays 49, 50
    // leaves 0 and 51 leaves 1.
    const Case cases[] = {{49, false, 49}, {50, true, 0}, {51, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        // A purchase changes both the purse and the shield flag, so each price starts from a new
        // game. Both values are then set before Initialize, so that the offer is worked out from
        // them.
        Boot();
        gc().isEquipShield = false;
        gc().SetMyCoin(c.coins);
        screen->Initialize();
        WaitForPrompt();
        EXPECT_EQ(Shown("grp_shield"), c.offered);
        EXPECT_EQ(Click("grp_shield/btn_shield"), c.offered);
        // While the shield is fitted the start button is off.
        if (c.offered) {
            EXPECT_FALSE(screen->btn_start.get()->interactable);
        }
        Seconds(0.5);
        EXPECT_EQ(gc().isEquipShield, c.offered);
        EXPECT_EQ(gc().GetMyCoin(), c.coinsAfter);
        EXPECT_EQ(screen->txt_coin->text(), std::to_string(c.coinsAfter));
        // The offer is gone in all three cases, though for different reasons: with 49 coins it
        // never came up, and with 50 or 51 the shield is already fitted.
        EXPECT_FALSE(Shown("grp_shield"));
        EXPECT_TRUE(screen->btn_start.get()->interactable);
    }
}

TEST_F(MainMenu, ShopBadgeShowsWhenASkinCanBeBought) {
    struct Case {
        int coins;
        bool badge;
    };
    // One skin owned (the normal one), a skin costs 1500.
    const Case cases[] = {{1499, false}, {1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        gc().SetMyCoin(c.coins);
        // Works the badge out again from the new purse, so the cases can share one game without a
        // Boot between them.
        screen->SetShopButton();
        EXPECT_EQ(Shown("obj_btn_shop/img_new"), c.badge);
        EXPECT_EQ(Shown("obj_btn_shop/particle_shop_glow"), c.badge);
    }
}

TEST_F(MainMenu, SoundSwitchesStoreTintAndMoveTheirKnob) {
    struct Case {
        const char* group;
        const char* toggle;
        // A pointer to member lets one loop read either switch's flag from the current controller,
        // and it also tells further down which of the two is the music switch.
        bool GameController::*flag;
    };
    const Case cases[] = {{"grp_bgm", "tog_bgm", &GameController::isBGMSound},
                          {"grp_effect", "tog_effect", &GameController::isEffectSound}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toggle);
        Boot();
        WaitForPrompt();
        ASSERT_TRUE(Click("btn_setting"));
        ASSERT_TRUE(Shown("obj_popup/obj_popup_setting"));
        Seconds(0.4);  // the panel has slid in
        const std::string path =
            std::string("obj_popup/obj_popup_setting/grp_contents/") + c.group + "/" + c.toggle;
        auto* back = Object(path + "/img_back")->GetComponent<engine::Image>();
        auto* knob = Object(path + "/img_back/img_check")->GetComponent<engine::RectTransform>();
        // Both switches are expected to be on in a freshly booted game. The first click must
        // therefore turn the switch off and the second bring it back, and the checks below rely on
        // that order.
        EXPECT_TRUE(gc().*c.flag);

        ASSERT_TRUE(Click(path));
        EXPECT_FALSE(gc().*c.flag);
        EXPECT_EQ(back->color, screen->toggleBtnColor[1]);
        // The knob changes its anchor as well as its offset: off is 22 from anchor 0, on is -23
        // from anchor 1. Checking the offset alone would miss a knob measured from the wrong side.
        EXPECT_EQ(knob->anchorMin.x, 0.0f);
        EXPECT_EQ(knob->anchoredPosition.x, 22.0f);
        auto dump = game().Dump();
        // The dump names the music being played, so this check applies to the music switch; the
        // effects switch has no such trace here.
        if (c.flag == &GameController::isBGMSound) {
            EXPECT_TRUE(dump["music"].is_null());
        }

        ASSERT_TRUE(Click(path));
        EXPECT_TRUE(gc().*c.flag);
        EXPECT_EQ(back->color, screen->toggleBtnColor[0]);
        EXPECT_EQ(knob->anchorMin.x, 1.0f);
        EXPECT_EQ(knob->anchoredPosition.x, -23.0f);
        dump = game().Dump();
        if (c.flag == &GameController::isBGMSound) {
            EXPECT_FALSE(dump["music"].is_null());
        }
    }
}

TEST_F(MainMenu, OnlyTheSettingsOwnControlsPlayTheButtonSound) {
    WaitForPrompt();
    struct Case {
        const char* handler;
        std::function<void()> press;
        bool buttonSound;
    };
    const Case cases[] = {
        {"Setting", [&] { screen->OnClick_BTN_Setting(); }, true},
        {"BGM switch", [&] { screen->OnToggle_BGM(true); }, true},
        {"effects switch", [&] { screen->OnToggel_Effect(true); }, true},
        {"SettingPrivacy", [&] { screen->OnClick_BTN_SettingPrivacy(); }, false},
        {"MoveToReview", [&] { screen->OnClick_BTN_MoveToReview(); }, false},
        {"SettingShare", [&] { screen->OnClick_BTN_SettingShare(); }, false},
        {"ShareFacebook", [&] { screen->OnClick_BTN_ShareFacebook(); }, false},
        {"ShareTwitter", [&] { screen->OnClick_BTN_ShareTwitter(); }, false},
        {"ShareWirra", [&] { screen->OnClick_BTN_ShareWirra(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        game().Dump();  // the sounds so far
        // The handlers are called directly, not clicked, so the count covers the handler's own
        // sound. The cases share one game and run in this order, each starting from whatever the
        // one before left open.
        c.press();
        Frames(1);
        const auto sounds = game().Dump()["sounds"];
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "UI_BTN_COMMON"), c.buttonSound ? 1 : 0) << sounds;
    }
}

TEST_F(MainMenu, BackKeyClosesSettingsFirstThenAsksToQuit) {
    // The exit question is the game's own popup: its buttons, Enter and the back key answer it.
    struct Case {
        const char* answer;
        bool quits;
    };
    const Case cases[] = {{"answer CANCEL", false},
                          {"answer OK", true},
                          {"click DialogUI/pnl_dialog/btn_negative", false},
                          {"click DialogUI/pnl_dialog/btn_positive", true},
                          {"key back", false},
                          {"key enter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A quit request stays with the world that received it, so each way of answering needs its
        // own game.
        Boot();
        WaitForPrompt();
        auto* device = engine::Services::device();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(Click("btn_setting"));
        ASSERT_TRUE(game().Run("key back"));
        Seconds(0.4);  // the panel slides out, then the backdrop goes with it
        EXPECT_FALSE(Shown("obj_popup"));
        // The first back press must be used up by closing the settings. The question may appear
        // only on the second press, below.
        EXPECT_EQ(device->OpenDialog(), nullptr);

        ASSERT_TRUE(game().Run("key back"));
        Frames(1);
        ASSERT_NE(device->OpenDialog(), nullptr);
        EXPECT_EQ(device->OpenDialog()->message, "Exit the game?");
        EXPECT_TRUE(game().world().FindIncludingInactive("DialogUI")->activeInHierarchy());
        EXPECT_TRUE(screen->alertShow);

        // Takes away the output gathered so far, so that the search for "not pressed" below
        // concerns this answer alone.
        game().TakeOutput();
        ASSERT_TRUE(game().Run(c.answer)) << game().lastError();
        EXPECT_EQ(game().TakeOutput().find("not pressed"), std::string::npos);
        Frames(2);
        EXPECT_EQ(device->OpenDialog(), nullptr);
        EXPECT_FALSE(game().world().FindIncludingInactive("DialogUI")->activeInHierarchy());
        EXPECT_FALSE(screen->alertShow);
        // Quitting is a request recorded on the world. The headless game goes on running, which is
        // why the status can still be read as Main afterwards.
        EXPECT_EQ(game().world().quitRequested(), c.quits);
        EXPECT_EQ(Status(), "Main");
    }
}

// Held for half a second on the settings, the back key closes them once: no save each frame, and no exit
// question once they are gone. A new press asks.
TEST_F(MainMenu, AHeldBackKeyActsOnce) {
    WaitForPrompt();
    ASSERT_TRUE(Click("btn_setting"));
    Seconds(0.4);
    auto& input = game().world().input();
    // Pressed without a release, unlike the "key back" command used elsewhere, so the key stays
    // down through the 1 + 29 frames that follow.
    input.KeyPressed(engine::Key::Escape);
    Frames(1);
    const std::filesystem::path save = pimoly::SaveLoad::SavePath();
    // Removing the file does two jobs: remove returns true only if there was a file, which proves
    // that closing the settings saved, and its absence afterwards shows whether any of the next 29
    // frames saves again.
    ASSERT_TRUE(std::filesystem::remove(save)) << "closing the settings saves";
    Frames(29);
    EXPECT_FALSE(std::filesystem::exists(save)) << "saved again while held";
    EXPECT_FALSE(Shown("obj_popup"));
    EXPECT_EQ(engine::Services::device()->OpenDialog(), nullptr);
    input.KeyReleased(engine::Key::Escape);
    ASSERT_TRUE(game().Run("key back"));
    EXPECT_NE(engine::Services::device()->OpenDialog(), nullptr);
}

// Where the pointer rests on no other control: the start button, the backdrop under everything.
constexpr engine::Vector2 kOnTheBackdrop{8.0f, 320.0f};

// Space is the keyboard's touch: on the menu it presses the start button as a touch does, so the run
// starts after the same hand-over, frame for frame, with the same sounds, analytics and first jump.
TEST_F(MainMenu, SpaceStartsARunTheWayATouchOnTheStartButtonDoes) {
    struct Trace {
        std::vector<nlohmann::json> frames;
        nlohmann::json sounds = nlohmann::json::array();
        nlohmann::json analytics = nlohmann::json::array();
    };
    // Plays one start from a new game and records it frame by frame, so that two kinds of press
    // can be compared as whole traces. The pointer is parked at the same spot both times, and the
    // dump before the press drops the sounds and events of the menu.
    const auto start = [&](const char* press) {
        Boot();
        WaitForPrompt();
        game().world().input().PointerMoved(kOnTheBackdrop);
        game().Dump();  // what the menu did before
        Trace trace;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(game().Run(press)) << game().lastError();
        for (int frame = 0; frame < 45; ++frame) {
            // Dumped before stepping, so entry 0 is the state straight after the press and entry
            // 20 the state 20 frames later. The 45 entries reach past the hand-over into the run.
            const auto dump = game().Dump();
            trace.frames.push_back({dump["status"], dump["runner"]["state"], dump["runner"]["jumpCount"]});
            for (const auto& sound : dump["sounds"]) trace.sounds.push_back(sound);
            for (const auto& event : dump["analytics"]) trace.analytics.push_back(event);
            Frames(1);
        }
        return trace;
    };
    const Trace touch = start("click UIController/UI_Main/btn_start");
    const Trace space = start("key space");
    EXPECT_EQ(space.frames, touch.frames);
    EXPECT_EQ(space.sounds, touch.sounds);
    EXPECT_EQ(space.analytics, touch.analytics);
    // Two traces in which nothing happened would also be equal. These last two checks make sure
    // the touch really waited and then started a run.
    EXPECT_EQ(touch.frames[20][0], "Main") << "the half-second hand-over";
    EXPECT_EQ(touch.frames.back()[0], "Ingame");
}

// Where a touch would not reach the start button, or the button would ignore it, Space starts nothing;
// and it presses no other control.
TEST_F(MainMenu, SpaceStartsNothingWhereATouchWouldNotPressTheStartButton) {
    const auto pointAt = [&](engine::Vector2 p) { game().world().input().PointerMoved(p); };
    struct Case {
        const char* where;
        bool afterPrompt;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"before the prompt", false, [] {}},
        {"the pointer on the settings button", true,
         [&] { pointAt(*engine::UiSystem::CenterOf(*Object("btn_setting"))); }},
        {"the settings open", true,
         [&] {
             ASSERT_TRUE(Click("btn_setting"));
             Seconds(0.4);
             pointAt(kOnTheBackdrop);
         }},
        {"the exit question open", true, [&] { ASSERT_TRUE(game().Run("key back")); }},
        {"the shield being fitted", true,
         [&] {
             gc().SetMyCoin(50);
             screen->SetShieldButton();
             Seconds(0.5);  // the offer has popped in
             ASSERT_TRUE(Click("grp_shield/btn_shield"));
             pointAt(kOnTheBackdrop);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Boot();
        // Set before the case's own preparation, so that a case can move the pointer elsewhere, as
        // the settings button one does.
        pointAt(kOnTheBackdrop);
        if (c.afterPrompt) WaitForPrompt();
        c.before();
        // Recorded after the preparation, because some cases open a popup on purpose. Space must
        // leave that popup as it was, not close it.
        const auto popups = game().Dump()["popups"];
        ASSERT_TRUE(game().Run("key space"));
        // Twice the hand-over time, so a start that was wrongly accepted would have shown up in
        // the status by now.
        Seconds(1.0);
        const auto dump = game().Dump();
        EXPECT_EQ(dump["status"], "Main");
        EXPECT_EQ(dump["runner"]["state"], "WALK");
        EXPECT_EQ(dump["popups"], popups);
    }
}

TEST_F(MainMenu, BonusCountdownRunsUpToMidnightAndANewDayMakesTheBonusAvailable) {
    // At 23:59:00 there are 2 h 31 min left until 02:30. One frame later it is slightly less, and
    // cutting to whole seconds gives 02:30:59.
    ASSERT_TRUE(game().Run("clock 2026-12-22T23:59:00"));
    gc().lastBonusPlayTime = DateTime(2026, 12, 22, 22, 30, 0);
    screen->Initialize();
    Frames(1);
    ASSERT_TRUE(screen->checkTime);
    EXPECT_TRUE(Shown("obj_grp_bonus/grp_mirncontents/obj_mirnWating"));
    // 22:30 plus four hours is 02:30 tomorrow.
    EXPECT_EQ(screen->txt_mirnTime->text(), "02:30:59");
    // One second before midnight 2 h 30 min 1 s are left, again less one frame, so the text reads
    // 02:30:00 and the countdown crosses midnight without going wrong.
    ASSERT_TRUE(game().Run("clock 2026-12-22T23:59:59"));
    Frames(1);
    EXPECT_EQ(screen->txt_mirnTime->text(), "02:30:00");
    // By the four-hour wait alone nearly two and a half hours would remain. The bonus is available
    // all the same, because the date has changed since the last one.
    ASSERT_TRUE(game().Run("clock 2026-12-23T00:00:01"));
    Frames(1);
    EXPECT_FALSE(screen->checkTime);
    EXPECT_TRUE(screen->activeDaily);
    EXPECT_FALSE(Shown("obj_grp_bonus/grp_mirncontents/obj_mirnWating"));
    EXPECT_TRUE(Shown("obj_grp_bonus/grp_mirncontents/img_mode"));
}

TEST_F(MainMenu, TapOnAButtonNeitherStartsNorJumps) {
    WaitForPrompt();
    // The count before any tap; later checks compare against it, so a tap that leaks through to
    // the runner shows up as a jump even if the status stays Main.
    const int jumps = game().Dump()["runner"]["jumpCount"].get<int>();
    ASSERT_TRUE(Click("btn_setting"));
    Seconds(1.0);
    EXPECT_EQ(Status(), "Main");
    EXPECT_TRUE(Shown("obj_popup/obj_popup_setting"));
    EXPECT_EQ(game().Dump()["runner"]["jumpCount"].get<int>(), jumps);
    ASSERT_TRUE(Click("obj_popup/obj_popup_setting/btn_close"));
    Seconds(0.4);
    EXPECT_FALSE(Shown("obj_popup"));
    // Without the content service the game list stays closed: only its failure dialog shows, and a touch
    // on that dialog's backdrop reaches nothing under it.
    ASSERT_TRUE(Click("btn_gamelist"));
    Seconds(1.0);
    ASSERT_NE(engine::Services::device()->OpenDialog(), nullptr);
    ASSERT_TRUE(game().Run("pointer 100 600"));
    Frames(1);
    EXPECT_NE(engine::Services::device()->OpenDialog(), nullptr);
    ASSERT_TRUE(game().Run("answer OK"));
    EXPECT_EQ(Status(), "Main");
    EXPECT_FALSE(Shown("obj_popup"));
    EXPECT_EQ(game().Dump()["runner"]["jumpCount"].get<int>(), jumps);
    ASSERT_TRUE(Click("btn_setting"));
    // The popup's backdrop keeps the start button underneath from the touch as well.
    ASSERT_TRUE(game().Run("pointer 100 600"));
    Seconds(1.0);
    EXPECT_EQ(Status(), "Main");
}

}  // namespace

namespace {

TEST_F(MainMenu, TheGameListOpensOnTheServersAnswerAndAFailedRequestOnlyShowsTheDialog) {
    // Nothing listens at this address, so the request fails at once.
    pimoly::NetworkManager::instance()->server_url("https://127.0.0.1:1/cdn");
    gc().SetMyCoin(42);
    ASSERT_TRUE(Click("btn_gamelist"));
    // The failure arrives some frames after the click, not within it. The loop allows ten and
    // stops as soon as the dialog is there.
    for (int i = 0; i < 10 && !engine::Services::device()->OpenDialog(); ++i) Frames(1);
    const auto* dialog = engine::Services::device()->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message, pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR));
    EXPECT_FALSE(Shown("obj_popup/obj_popup_list"));
    EXPECT_FALSE(game().world().FindIncludingInactive("UIController/obj_loading")->activeInHierarchy());
    ASSERT_TRUE(game().Run("answer OK"));

    // The answer as the server gives it: the list opens with its title and the purse, and closes again.
    screen->SetGamelistString(
        R"({"games":[{"name":"Qorvat","description":"d","imagePath":"https://127.0.0.1:1/q.png",)"
        R"("landingPageURL":"https://store.example/q","rewardCoin":30,"iosBundleID":"","aosBundleID":"q"}]})");
    // Fatal, because the next line reads element 0.
    ASSERT_EQ(screen->GetGamesInfo().size(), 1u);
    EXPECT_EQ(screen->GetGamesInfo()[0].rewardCoin, 30);
    EXPECT_TRUE(Shown("obj_popup/obj_popup_list"));
    Seconds(0.4);
    EXPECT_EQ(screen->txt_moregames->text(),
              pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_MOREGAMES));
    EXPECT_EQ(screen->txt_listCoin->text(), "42");
    ASSERT_TRUE(Click("obj_popup/obj_popup_list/btn_close"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("obj_popup"));
    // A document that is not the list leaves none behind.
    screen->LoadOurgamesData("<html>");
    EXPECT_TRUE(screen->GetGamesInfo().empty());
}

TEST_F(MainMenu, TheSettingsServiceButtonsEndInTheirDialogsWithTheServerUnreachable) {
    WaitForPrompt();
    struct Case {
        const char* button;
        bool asksToSignIn;
        std::string message;
    };
    const std::string error = pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR);
    const Case cases[] = {
        {"btn_achive", true, error},
        {"btn_leaderboard", true, error},
        {"btn_save", true, "Unable to save data.\nPlease try again."},
        {"btn_down", false, "Are you sure you want to data download?"},
    };
    ASSERT_TRUE(Click("btn_setting"));
    Seconds(0.3);
    // The sign-in question is told from a plain notice by its two buttons. Answering it takes that
    // dialog away, so callers ask the device for the open dialog again afterwards and do not reuse
    // the pointer.
    const auto answerSignIn = [&] {
        const auto* ask = engine::Services::device()->OpenDialog();
        ASSERT_NE(ask, nullptr);
        ASSERT_EQ(ask->buttons.size(), 2u) << ask->message;
        ASSERT_TRUE(game().Run("answer OK"));
        Frames(2);
    };
    // The download button has to stay last. Its dialog is itself a question, and the OK at the end
    // of its round sets off the sign-in that is answered after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Click(std::string("obj_popup/obj_popup_setting/grp_button/") + c.button));
        if (c.asksToSignIn) answerSignIn();
        const auto* dialog = engine::Services::device()->OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->message, c.message);
        ASSERT_TRUE(game().Run("answer OK"));
        EXPECT_FALSE(game().world().FindIncludingInactive("UIController/obj_loading")->activeInHierarchy());
    }
    // Confirming the download signs in first, which fails here.
    answerSignIn();
    const auto* dialog = engine::Services::device()->OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message, "Unable to download.\nPlease try again.");
    ASSERT_TRUE(game().Run("answer OK"));
}

}  // namespace

namespace {

TEST_F(MainMenu, AStartSendsTheMenuAwayAndBringsTheScoreAndGaugeOnStage) {
    WaitForPrompt();
    ASSERT_EQ(screen->main_disappear.size(), 7u);
    auto* ui = pimoly::UIController::instance();
    ASSERT_NE(ui->obj_ingameScore.get(), nullptr);
    ASSERT_NE(ui->obj_ingameGauge.get(), nullptr);
    auto* scoreWidget = ui->obj_ingameScore->gameObject().GetComponent<engine::RectTransform>();
    // Taken before the press, while the score is still at its resting place; the checks below
    // measure both the lift and the return against it.
    const engine::Vector2 scorePlace = scoreWidget->anchoredPosition;
    ASSERT_TRUE(Click("btn_start"));
    Frames(1);
    for (const auto& part : screen->main_disappear) {
        // Parts that are hidden at this moment, as the shield offer can be, play no exit and are
        // passed over.
        if (part->gameObject().activeInHierarchy()) {
            EXPECT_EQ(part->currentState(), "disappear") << part->gameObject().name();
        }
    }
    // The end of the title's exit puts the score above the screen; the run's screen then drops it in.
    Seconds(0.5);
    EXPECT_EQ(Status(), "Ingame");
    EXPECT_GT(scoreWidget->anchoredPosition.y, scorePlace.y + 50.0f);
    // By now the drop is over, so the position must match the recorded place exactly and not just
    // come near it.
    Seconds(0.6);
    EXPECT_EQ(ui->obj_ingameScore->currentState(), "idle");
    EXPECT_EQ(scoreWidget->anchoredPosition.y, scorePlace.y);
    EXPECT_EQ(ui->obj_ingameGauge->gameObject().localScale().x, 1.0f);
}

TEST_F(MainMenu, TheShieldOfferPopsInWhenItBecomesAffordable) {
    gc().isEquipShield = false;
    gc().SetMyCoin(10);
    screen->Initialize();
    WaitForPrompt();
    EXPECT_FALSE(Shown("grp_shield"));
    // From 10 to 60 coins crosses the price of 50 while the menu is already up, so the offer has
    // to play its entrance. Half a second later it must stand at full scale.
    gc().SetMyCoin(60);
    screen->SetShieldButton();
    Frames(1);
    EXPECT_TRUE(Shown("grp_shield"));
    EXPECT_EQ(screen->main_disappear[2]->currentState(), "appear");
    Seconds(0.5);
    EXPECT_EQ(Object("grp_shield")->localScale().x, 1.0f);
}

// The free badge's word shows over the free face only, not over the video's icon of a later run that day.
TEST_F(MainMenu, TheFreeBadgesWordShowsOnlyOverTheFreeFace) {
    struct Case {
        const char* name;
        DateTime lastBonus;
        bool free;
    };
    ASSERT_TRUE(game().Run("clock 2026-12-22T20:00:00"));
    // The clock stands at 20:00 on the 22nd. The first bonus was a day earlier, the second at
    // 14:00 the same day, whose four-hour wait ended at 18:00. The bonus is available in both
    // cases, and the date alone decides whether it is free.
    const Case cases[] = {{"the first run of the day", DateTime(2026, 12, 21, 20, 0, 0), true},
                          {"a later run of the day", DateTime(2026, 12, 22, 14, 0, 0), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gc().lastBonusPlayTime = c.lastBonus;
        gc().BonusFirstPlay = false;
        screen->Initialize();
        Frames(1);
        ASSERT_TRUE(Shown("obj_grp_bonus/grp_mirncontents/img_mode"));
        // The picture and the word are checked separately, since the badge could change its face
        // and still keep the word on top.
        EXPECT_EQ(Object("obj_grp_bonus/grp_mirncontents/img_mode")->GetComponent<engine::Image>()->sprite,
                  screen->mainSpritePool[static_cast<size_t>(c.free ? UI_Main::MainSpriteType::FREE
                                                                    : UI_Main::MainSpriteType::MOV_ICON_M)]);
        EXPECT_EQ(Shown("obj_grp_bonus/grp_mirncontents/img_mode/txt_free"), c.free);
    }
}

}  // namespace
