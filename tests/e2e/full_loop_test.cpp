// The whole game played as a script through the automation interface, the way a player reproducing a
// bug would: command lines in, the dump out. Only the purse is set from inside, before the menu opens, and
// the quit is read from the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "game/GameController.h"
#include "platform/World.h"
#include "support/HeadlessGame.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kStart = "click UIController/UI_Main/btn_start";
constexpr const char* kSettings = "click UIController/UI_Main/btn_setting";
constexpr const char* kSettingsPanel = "UIController/UI_Main/obj_popup/obj_popup_setting";
constexpr const char* kPause = "click UIController/UI_Ingame/btn_pause";
constexpr const char* kPausePanel = "UIController/UI_Ingame/obj_Popup/popup_pause";
constexpr const char* kCoinContinue =
    "click UIController/UI_Ingame/obj_Popup/popup_continue/grp_button/btn_coin";
constexpr const char* kCloseContinue = "click UIController/UI_Ingame/obj_Popup/btn_close";

bool Has(const Json& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
double Score(const Json& dump) {
    return dump["score"].get<double>();
}

class FullLoop : public ::testing::Test {
  protected:
    // A fresh game with the given purse, stopped at the main menu once its start prompt is up.
    void Boot(int coins) {
        engine::AppOptions options;
        options.seed = 1;
        game = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game->ok()) << game->error();
        ASSERT_TRUE(game->Dump().is_object());
        // The purse is set while the logo plays, so the menu opens with it.
        Until([](const Json& d) { return d["status"] == "Logo"; }, 5.0, "the logo");
        auto* controller = pimoly::GameController::instance();
        ASSERT_NE(controller, nullptr);
        controller->SetMyCoin(coins);
        const Json menu = Until([](const Json& d) { return d["status"] == "Main"; }, 10.0, "the main menu");
        EXPECT_EQ(menu["screens"], Json::array({"UI_Main"}));
        EXPECT_EQ(menu["music"], "LOBBY_BGM");
        Do("seconds 2.5");
    }

    // Runs one line and returns the dump after it; `pressed` tells whether a click reached its element.
    Json Do(const std::string& line) {
        EXPECT_TRUE(game->Run(line)) << line << ": " << game->lastError();
        const std::string out = game->TakeOutput();
        pressed = out.find("not pressed") == std::string::npos;
        return game->Dump();
    }
    // A click that must reach its element.
    Json Press(const std::string& line) {
        Json dump = Do(line);
        EXPECT_TRUE(pressed) << line;
        return dump;
    }
    // Frame by frame until the condition holds; `seen` is shown every dump on the way.
    Json Until(const std::function<bool(const Json&)>& done, double seconds, const char* what,
               const std::function<void(const Json&)>& seen = nullptr) {
        Json dump = game->Dump();
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(dump); ++i) {
            dump = Do("frames 1");
            if (seen) seen(dump);
        }
        EXPECT_TRUE(done(dump)) << "no " << what << " after " << seconds << " s";
        return dump;
    }
    // The offer's panel slides in from below the screen; its buttons are in place half a second later.
    Json UntilContinueOffer() {
        Json dump =
            Until([](const Json& d) { return Has(d["popups"], "popup_continue"); }, 60.0, "continue offer");
        EXPECT_EQ(dump["labels"]["countdown"], 3);
        return Do("seconds 0.5");
    }
    // Starts a run from the menu with the autopilot playing.
    Json StartRun() {
        Press(kStart);
        Json dump = Do("seconds 1");
        EXPECT_EQ(dump["status"], "Ingame");
        EXPECT_EQ(dump["screens"], Json::array({"UI_Ingame"}));
        return Do("autopilot on");
    }

    std::unique_ptr<testsupport::HeadlessGame> game;
    bool pressed = false;
};

TEST_F(FullLoop, MenuRunContinueResultRestartResultHome) {
    ASSERT_NO_FATAL_FAILURE(Boot(100));
    Json dump = game->Dump();
    EXPECT_EQ(dump["labels"]["coins"], "100");
    EXPECT_EQ(dump["popups"], Json::array());

    // The first run: the autopilot plays, then lets the runner die.
    StartRun();
    dump = Do("seconds 10");
    ASSERT_EQ(dump["status"], "Ingame");
    EXPECT_NE(dump["runner"]["state"], "DEADBYCOL");
    // The HUD shows the run's distance in metres, as of the frame's start.
    const std::string shown = dump["labels"]["score"].get<std::string>();
    ASSERT_GT(shown.size(), 5u);
    EXPECT_EQ(shown.substr(shown.size() - 2), " M");
    std::string digits;
    for (char ch : shown.substr(0, shown.size() - 2))
        if (ch != ',') digits += ch;
    EXPECT_NEAR(std::stod(digits), Score(dump) / 100.0, 0.05) << shown;
    Do("autopilot off");
    dump = UntilContinueOffer();
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["labels"]["countdown"], 3);
    EXPECT_EQ(dump["retryCnt"], 1);

    // A continue bought with the 100 coins goes on with the same run; a run has one continue only.
    const double scoreAtDeath = Score(dump);
    dump = Press(kCoinContinue);
    EXPECT_EQ(dump["coins"], 0);
    EXPECT_EQ(dump["retryCnt"], 0);
    dump = Do("seconds 2");
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["popups"], Json::array());
    EXPECT_GT(Score(dump), scoreAtDeath);
    bool offeredAgain = false;
    Json hudScore;
    dump = Until([](const Json& d) { return d["status"] == "Result"; }, 60.0, "result",
                 [&](const Json& d) {
                     offeredAgain = offeredAgain || Has(d["popups"], "popup_continue");
                     if (d["status"] == "Ingame") hudScore = d["labels"]["score"];
                 });
    EXPECT_FALSE(offeredAgain);
    dump = Do("seconds 1");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Result"}));
    EXPECT_EQ(dump["popups"], Json::array());
    const Json firstResult = dump;
    EXPECT_EQ(dump["labels"]["score"], hudScore);
    EXPECT_DOUBLE_EQ(dump["bestScore"].get<double>(), Score(dump));
    EXPECT_EQ(dump["labels"]["bonusCoins"], "50");  // the new record's bonus
    EXPECT_EQ(dump["labels"]["coins"], "0");
    EXPECT_EQ(dump["music"], "GAMEOVER_BGM");

    // Restart: the second run shows the first one's distance as the best.
    Press("click UIController/UI_Result/btn_restart");
    dump = Do("seconds 1.5");
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Ingame"}));
    EXPECT_EQ(dump["retryCnt"], 1);
    EXPECT_EQ(dump["labels"]["best"], firstResult["labels"]["score"]);
    EXPECT_LT(Score(dump), Score(firstResult));

    // The second death without coins: the countdown runs 3, 2, 1 and the coin button refuses.
    dump = UntilContinueOffer();
    EXPECT_EQ(dump["labels"]["countdown"], 3);
    dump = Do("seconds 0.75");
    EXPECT_EQ(dump["labels"]["countdown"], 2);
    Do(kCoinContinue);
    dump = Do("frames 1");
    EXPECT_EQ(dump["coins"], 0);
    EXPECT_TRUE(Has(dump["popups"], "popup_continue"));
    EXPECT_EQ(dump["status"], "Ingame");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["labels"]["countdown"], 1);
    // With under two seconds left the close control leaves one, and the offer ends the next frame.
    Press(kCloseContinue);
    dump = Do("frames 1");
    EXPECT_EQ(dump["status"], "Result");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Result"}));
    EXPECT_EQ(dump["labels"]["bonusCoins"], "10");  // below the best
    EXPECT_DOUBLE_EQ(dump["bestScore"].get<double>(), firstResult["bestScore"].get<double>());

    Press("click UIController/UI_Result/btn_home");
    dump = Do("seconds 3");
    EXPECT_EQ(dump["status"], "Main");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main"}));
    EXPECT_EQ(dump["labels"]["coins"], "0");
    EXPECT_EQ(dump["music"], "LOBBY_BGM");
}

TEST_F(FullLoop, ShieldSoundSwitchesShopPauseBackKeysAndQuit) {
    ASSERT_NO_FATAL_FAILURE(Boot(50));

    // The shield takes exactly the 50 coins.
    Press("click UIController/UI_Main/grp_shield/btn_shield");
    Json dump = Do("seconds 0.5");
    EXPECT_EQ(dump["coins"], 0);
    EXPECT_EQ(dump["shield"], true);
    EXPECT_EQ(dump["labels"]["coins"], "0");

    // Both switches silence their sound: the settings button, which clicks, says nothing once the
    // effects are off; back on, the music and the click come back.
    dump = Press(kSettings);
    EXPECT_TRUE(Has(dump["sounds"], "UI_BTN_COMMON"));
    Do("seconds 1");
    dump = Press(std::string("click ") + kSettingsPanel + "/grp_contents/grp_bgm/tog_bgm");
    EXPECT_TRUE(dump["music"].is_null());
    Press(std::string("click ") + kSettingsPanel + "/grp_contents/grp_effect/tog_effect");
    Press(std::string("click ") + kSettingsPanel + "/btn_close");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["popups"], Json::array());
    dump = Press(kSettings);
    EXPECT_EQ(dump["sounds"], Json::array());
    EXPECT_TRUE(dump["music"].is_null());
    dump = Do("seconds 1");
    EXPECT_TRUE(Has(dump["popups"], "obj_popup_setting"));
    Press(std::string("click ") + kSettingsPanel + "/grp_contents/grp_effect/tog_effect");
    dump = Press(std::string("click ") + kSettingsPanel + "/grp_contents/grp_bgm/tog_bgm");
    EXPECT_EQ(dump["music"], "LOBBY_BGM");
    EXPECT_TRUE(Has(dump["sounds"], "UI_BTN_COMMON"));

    // The back key in the menu: first the open popup, then the quit question, which CANCEL dismisses.
    Do("key back");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["popups"], Json::array());
    EXPECT_TRUE(dump["dialog"].is_null());
    dump = Do("key back");
    ASSERT_TRUE(dump["dialog"].is_object());
    EXPECT_EQ(dump["dialog"]["message"], "Exit the game?");
    EXPECT_EQ(dump["dialog"]["buttons"], Json::array({"OK", "CANCEL"}));
    Do("answer CANCEL");
    dump = Do("frames 2");
    EXPECT_TRUE(dump["dialog"].is_null());
    EXPECT_EQ(dump["status"], "Main");

    // The back key closes the shop and asks nothing.
    Press("click UIController/UI_Main/obj_btn_shop");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main", "UI_Shop"}));
    Do("key back");
    dump = Do("seconds 2");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main"}));
    EXPECT_TRUE(dump["dialog"].is_null());

    // The pause popup: resume goes on with the run, restart starts a new one, home leaves it.
    StartRun();
    dump = Do("seconds 3");
    EXPECT_EQ(dump["shield"], true);
    Press(kPause);
    dump = Do("seconds 1");
    EXPECT_EQ(dump["popups"], Json::array({"popup_pause"}));
    EXPECT_EQ(dump["timeScale"], 0.0);
    const double frozen = Score(dump);
    EXPECT_DOUBLE_EQ(Score(Do("seconds 1")), frozen);
    Press(std::string("click ") + kPausePanel + "/btn_resume");
    dump = Do("seconds 1.5");
    EXPECT_EQ(dump["popups"], Json::array());
    EXPECT_EQ(dump["timeScale"], 1.0);
    EXPECT_GT(Score(dump), frozen);

    Press(kPause);
    Do("seconds 0.5");
    Press(std::string("click ") + kPausePanel + "/btn_restart");
    dump = Do("seconds 1.5");
    EXPECT_EQ(dump["status"], "Ingame");
    EXPECT_EQ(dump["popups"], Json::array());
    EXPECT_LT(Score(dump), frozen);

    Press(kPause);
    Do("seconds 0.5");
    Press(std::string("click ") + kPausePanel + "/btn_home");
    dump = Do("seconds 3");
    EXPECT_EQ(dump["status"], "Main");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main"}));

    // The back key on the result screen goes home.
    StartRun();
    Do("autopilot off");
    UntilContinueOffer();
    dump = Until([](const Json& d) { return d["status"] == "Result"; }, 5.0, "result");
    dump = Do("seconds 1");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Result"}));
    Do("key back");
    dump = Do("seconds 3");
    EXPECT_EQ(dump["status"], "Main");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main"}));

    // OK in the quit dialog ends the game: no frame runs after it.
    Do("key back");
    Do("answer OK");
    const Json last = Do("frames 2");
    EXPECT_TRUE(game->world().quitRequested());
    EXPECT_EQ(Do("seconds 1")["frame"], last["frame"]);
}

// Disabled: the HUD does not read the back key yet, so the pause popup stays open.
TEST_F(FullLoop, TheBackKeyResumesAPausedRun) {
    ASSERT_NO_FATAL_FAILURE(Boot(0));
    StartRun();
    Do("seconds 3");
    Press(kPause);
    Json dump = Do("seconds 1");
    ASSERT_EQ(dump["popups"], Json::array({"popup_pause"}));
    const double frozen = Score(dump);
    Do("key back");
    dump = Do("seconds 1.5");
    EXPECT_EQ(dump["popups"], Json::array());
    EXPECT_EQ(dump["timeScale"], 1.0);
    EXPECT_GT(Score(dump), frozen);
    EXPECT_EQ(dump["status"], "Ingame");
}

}  // namespace
