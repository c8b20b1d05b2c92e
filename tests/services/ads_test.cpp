// Rewarded videos on the desktop: house ads from the game's own backend, played over the game. A continue,
// the result's bonus coins and the paid daily bonus run each after a whole video; a video closed early pays
// nothing; with the server gone every video button ends in its dialog; and the manifest's checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/services/HouseAds.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Main.h"
#include "support/BackendGameTest.h"

namespace {

using Json = nlohmann::json;
using engine::HouseAdsNetwork;

// Checks a strict manifest parser directly, then drives a headless game to see what a rewarded
// video pays. The fixture steers by clicks on object paths and reads the outcome from JSON dumps
// of the game's state. Until steps the game and leaves its latest dump in `last`, which the
// helpers and tests then examine. A paid path runs in a fixed order: click a video button,
// WatchToTheEnd, CloseTheVideo, then look for the reward, because payment follows the close and
// not the end of the countdown.
constexpr const char* kVideoButton = "UIController/UI_Ingame/obj_Popup/popup_continue/grp_button/btn_ad";
constexpr const char* kBonusButton = "UIController/UI_Main/obj_grp_bonus/grp_mirncontents/btn_dailybonus";

// A field that is null or not a string reads as "null", so a status or scene can be compared as
// text without a type error being thrown.
std::string Text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("null");
}

// A null list has nothing to iterate, so it counts as not holding the name.
bool Has(const Json& list, const char* name) {
    for (const auto& item : list) {
        if (item == name) return true;
    }
    return false;
}

TEST(HouseAdsManifest, TakesOnlyWholeCreativesOfFiveToFifteenSeconds) {
    // The fixed part ends in a comma, so `fields` must hold at least one member or the JSON breaks
    // and the case is refused for the wrong reason.
    const auto creative = [](const std::string& fields) {
        return R"({"creatives":[{"id":"qorvat","game":"Qorvat","landingUrl":"https://example.test/q",)" +
               fields + "}]}";
    };
    // One SVG and one PNG, so the accepted cases cover both kinds of picture.
    const std::string images =
        R"("images":{"background":"https://h/a/background.svg","hero":"https://h/a/hero.png"})";
    struct Case {
        const char* label;
        std::string manifest;
        bool taken;
    };
    // The limits are tested from both sides: 5 and 15 seconds are taken, 4 and 16 refused. The bad
    // lengths keep the same valid images, which leaves the length as the one reason for refusal.
    const Case cases[] = {
        {"whole", creative(R"("seconds":8,"tagline":{"EN":"Hi","JA":"やあ"},)" + images), true},
        {"the shortest", creative(R"("seconds":5,)" + images), true},
        {"the longest", creative(R"("seconds":15,)" + images), true},
        {"too short", creative(R"("seconds":4,)" + images), false},
        {"too long", creative(R"("seconds":16,)" + images), false},
        {"a length that is not whole", creative(R"("seconds":7.5,)" + images), false},
        {"no length", creative(images), false},
        {"an image not over https",
         creative(R"("seconds":8,"images":{"background":"http://h/b.svg","hero":"https://h/h.svg"})"), false},
        {"an image that is no picture",
         creative(R"("seconds":8,"images":{"background":"https://h/b.exe","hero":"https://h/h.svg"})"),
         false},
        {"no hero", creative(R"("seconds":8,"images":{"background":"https://h/b.svg"})"), false},
        {"a name that could leave its folder",
         R"({"creatives":[{"id":"../save","game":"Q","landingUrl":"https://e/q","seconds":8,)" + images +
             "}]}",
         false},
        {"no creatives", R"({"creatives":[]})", false},
        {"not a manifest", R"({"games":[]})", false},
        {"not JSON", "<html>busy</html>", false},
    };
    for (const auto& c : cases) {
        // The language picks the tagline. The cases at 5 and 15 seconds carry none and must still
        // be taken.
        const auto parsed = HouseAdsNetwork::ParseManifest(c.manifest, "JA");
        EXPECT_EQ(parsed.has_value(), c.taken) << c.label;
        if (parsed && std::string(c.label) == "whole") {
            EXPECT_EQ(parsed->front().tagline, "やあ") << "the player's language";
            EXPECT_EQ(parsed->front().seconds, 8);
        }
    }
}

class HouseAds : public testsupport::BackendGameTest {
  protected:
    void StartGame() {
        engine::AppOptions options = backend.GameOptions();
        // A fixed mid-morning start keeps the bonus times within one day: five hours back is 05:00
        // and four hours on is 14:00, both still 25 December.
        options.clock = engine::DateTime(2026, 12, 25, 10, 0, 0);
        StartGameWith(std::move(options));
    }
    // Steps a quarter second at a time until the dump passes, up to `seconds` of game time.
    template <class Pass>
    bool Until(Pass pass, double seconds) {
        // The dump is tested before each step, so a condition that already holds costs no game
        // time. A limit of 5 seconds gives 20 dumps, the last taken at 4.75 seconds.
        for (int i = 0; i < seconds * 4; ++i) {
            last = game->Dump();
            if (pass(last)) return true;
            // EXPECT and not ASSERT, since gtest's fatal checks return without a value and cannot
            // be used in a function returning bool.
            EXPECT_TRUE(game->Run("frames 15"));
        }
        return false;
    }
    // The offer once it has slid in.
    bool ContinueOffered() {
        // Nobody steers the run, so it ends by itself; the 40 seconds cover the time to the first
        // death.
        if (!Until([](const Json& d) { return Has(d["popups"], "popup_continue"); }, 40)) return false;
        EXPECT_TRUE(game->Run("seconds 0.5"));
        return true;
    }
    // Watches the video now playing to its end.
    void WatchToTheEnd() {
        const Json ad = game->Dump()["houseAd"];
        ASSERT_TRUE(ad.is_object()) << "a video plays";
        // Read right at the start, when the seconds left still equal the video's whole length.
        const int length = ad["secondsLeft"].get<int>();
        EXPECT_GE(length, HouseAdsNetwork::kMinSeconds);
        EXPECT_LE(length, HouseAdsNetwork::kMaxSeconds);
        EXPECT_FALSE(ad["closable"].get<bool>()) << "its start cannot be skipped";
        // The longest video lasts 15 seconds, so 16 leaves one to spare. The is_object test must
        // come first: indexing a null value by key throws.
        ASSERT_TRUE(Until(
            [](const Json& d) { return d["houseAd"].is_object() && d["houseAd"]["rewarded"] == true; }, 16));
        EXPECT_TRUE(last["houseAd"]["closable"].get<bool>());
        EXPECT_EQ(last["houseAd"]["secondsLeft"], 0);
    }
    // A failed ASSERT in here ends the helper and not the calling test, which carries on and
    // reports its own failures too.
    void CloseTheVideo() {
        Click("HouseAdUI/btn_close");
        Run("frames 2");
        ASSERT_TRUE(game->Dump()["houseAd"].is_null());
    }
    engine::GameObject* Find(const std::string& path) { return game->world().FindIncludingInactive(path); }
    pimoly::GameController& gc() { return *pimoly::GameController::instance(); }
    std::string AdsError() {
        return pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR_ADS);
    }

    // Written by Until alone, so it is current just after an Until call and goes stale once the
    // game is stepped or clicked further.
    Json last;
};

TEST_F(HouseAds, AWholeVideoContinuesTheRunOnceAndTheNextDeathOffersNone) {
    StartGame();
    Click("UIController/UI_Main/btn_start");
    ASSERT_TRUE(ContinueOffered());
    Click(kVideoButton);
    WatchToTheEnd();
    // retryCnt counts the continues left: 1 until the video is closed, 0 once it has paid for one.
    EXPECT_EQ(gc().retryCnt, 1) << "nothing is paid while the video is still on screen";
    CloseTheVideo();
    Run("frames 2");
    EXPECT_EQ(gc().retryCnt, 0);
    EXPECT_FALSE(Has(game->Dump()["popups"], "popup_continue"));
    EXPECT_EQ(Text(game->Dump()["status"]), "Ingame");
    // The second death of the run goes to the result without another offer.
    bool offeredAgain = false;
    ASSERT_TRUE(Until(
        [&](const Json& d) {
            // The flag is gathered over each quarter-second dump, because an offer could open and
            // vanish again before the result appears and a single look at the end would miss it.
            offeredAgain = offeredAgain || Has(d["popups"], "popup_continue");
            return Text(d["status"]) == "Result";
        },
        90));
    EXPECT_FALSE(offeredAgain);
}

TEST_F(HouseAds, AVideoClosedEarlyPaysNothingAndTheOfferStays) {
    StartGame();
    Click("UIController/UI_Main/btn_start");
    ASSERT_TRUE(ContinueOffered());
    Click(kVideoButton);
    ASSERT_TRUE(
        Until([](const Json& d) { return d["houseAd"].is_object() && d["houseAd"]["closable"] == true; }, 5));
    EXPECT_FALSE(last["houseAd"]["rewarded"].get<bool>());
    CloseTheVideo();
    EXPECT_EQ(gc().retryCnt, 1);
    EXPECT_TRUE(Has(game->Dump()["popups"], "popup_continue"));
    // The back key closes one early too.
    Click(kVideoButton);
    ASSERT_TRUE(game->Dump()["houseAd"].is_object()) << "a new video was loaded after the close";
    Run("key back");
    Run("frames 2");
    EXPECT_TRUE(game->Dump()["houseAd"].is_null());
    EXPECT_EQ(gc().retryCnt, 1);
    EXPECT_TRUE(Has(game->Dump()["popups"], "popup_continue")) << "the back key went to the video alone";
}

TEST_F(HouseAds, TheResultsBonusCoinsArePaidOnceByAWholeVideo) {
    StartGame();
    Click("UIController/UI_Main/btn_start");
    ASSERT_TRUE(Until([](const Json& d) { return Text(d["status"]) == "Result"; }, 90));
    Run("seconds 2");
    // The balance is taken once the result screen has settled, so the difference below is what the
    // video paid.
    const int before = gc().GetMyCoin();
    Click("UIController/UI_Result/obj_bonusCoin");
    WatchToTheEnd();
    CloseTheVideo();
    Run("frames 2");
    const int paid = gc().GetMyCoin() - before;
    EXPECT_GT(paid, 0);
    Run("click UIController/UI_Result/obj_bonusCoin");
    Run("seconds 1");
    EXPECT_TRUE(game->Dump()["houseAd"].is_null()) << "the bonus is taken";
    EXPECT_EQ(gc().GetMyCoin(), before + paid);
}

TEST_F(HouseAds, ALaterDailyBonusRunStartsAfterAWholeVideo) {
    StartGame();
    Click(kBonusButton);
    // The first bonus run goes straight to its scene with no video; it also sets
    // lastBonusPlayTime, from which the next step counts.
    ASSERT_TRUE(Until([](const Json& d) { return Text(d["scene"]) == "dailyBonus"; }, 5));
    ASSERT_TRUE(
        Until([](const Json& d) { return Text(d["scene"]) == "game" && Text(d["status"]) == "Main"; }, 30));
    // Five seconds past the four-hour wait, to be clear of the boundary: a run played at 10:00:10
    // moves the clock to 14:00:15.
    Run("clock " + gc().lastBonusPlayTime.AddHours(4.0).AddSeconds(5.0).ToIso());
    Run("seconds 1");
    ASSERT_EQ(game->Dump()["dailyBonus"]["available"], true);
    Click(kBonusButton);
    WatchToTheEnd();
    EXPECT_EQ(Text(game->Dump()["scene"]), "game") << "not before the video has gone";
    CloseTheVideo();
    EXPECT_TRUE(Until([](const Json& d) { return Text(d["scene"]) == "dailyBonus"; }, 5));
}

TEST_F(HouseAds, WithTheServerGoneEveryVideoButtonEndsInItsDialogAndTheGameGoesOn) {
    backend.Stop();  // before the game's first load
    StartGame();
    // Shared by the three buttons. It answers the dialog as well as checking it, so the next click
    // does not meet an open one.
    const auto expectAdsDialog = [&](const char* what) {
        const auto* dialog = engine::Services::device()->OpenDialog();
        ASSERT_NE(dialog, nullptr) << what;
        EXPECT_EQ(dialog->message, AdsError()) << what;
        Run("answer OK");
        EXPECT_TRUE(game->Dump()["houseAd"].is_null()) << what;
    };
    // A daily bonus run later the same day, which a video pays for.
    gc().BonusFirstPlay = false;
    // Five hours back is past the four-hour wait, so the bonus is due and the missing video is
    // what stops it.
    gc().lastBonusPlayTime = game->world().clock().Now().AddHours(-5.0);
    // The two fields were set directly, so the button has to be told to work out its state again.
    Find("UIController/UI_Main")->GetComponent<pimoly::UI_Main>()->SetDailyBonusButton();
    Run("frames 2");
    ASSERT_EQ(game->Dump()["dailyBonus"]["firstPlay"], false);
    Click(kBonusButton);
    expectAdsDialog("the daily bonus");
    Run("seconds 1");
    EXPECT_EQ(Text(game->Dump()["scene"]), "game");

    Click("UIController/UI_Main/btn_start");
    ASSERT_TRUE(ContinueOffered());
    Click(kVideoButton);
    expectAdsDialog("the continue");
    ASSERT_TRUE(Until([](const Json& d) { return Text(d["status"]) == "Result"; }, 90))
        << "the countdown ran on";
    Run("seconds 2");
    const int coins = gc().GetMyCoin();
    Click("UIController/UI_Result/obj_bonusCoin");
    expectAdsDialog("the bonus coins");
    EXPECT_EQ(gc().GetMyCoin(), coins);
}

}  // namespace
