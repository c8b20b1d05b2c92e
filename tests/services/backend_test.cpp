// The game against its real backend, started by the test: signing in through the client's dialog, an
// achievement and a best score reached by play, the standing on the result screen, the cloud copy there and
// back, and the same buttons once the server has gone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/GameController.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/ui/UiGraphics.h"
#include "screens/UI_Result.h"
#include "services/AchivementManager.h"
#include "support/BackendGameTest.h"

namespace {

using Json = nlohmann::json;

// Plays a headless game against a live test server and compares what the screens show with what
// the game holds in memory and in its save file. Helpers click through the menus, step the game
// until a status is reached and read texts from single objects. Their dumps must go through the
// fixture's own Dump, which gathers the reports that the first test searches after a run. Two
// tests sign in while the server is up and then change the local coins, so that the cloud copy or
// the lost connection can be told apart from local state.
constexpr const char* kSettings = "UIController/UI_Main/obj_popup/obj_popup_setting/";

std::string Text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("null");
}

class Backend : public testsupport::BackendGameTest {
  protected:
    void StartGame() { StartGameWith(backend.GameOptions()); }

    // A dump; the reports it carries (those since the last dump) are kept in `reports`.
    Json Dump() {
        // Taking a dump uses up the reports in it, so a direct game->Dump() elsewhere in a test
        // would lose them.
        Json dump = game->Dump();
        for (const auto& report : dump["reports"]) reports.push_back(Text(report));
        return dump;
    }
    bool WaitFor(const std::string& status, int seconds = 90) {
        // Four steps of a quarter second make one second, so the default allows 360 looks. Going
        // through Dump collects the reports sent during the run.
        for (int i = 0; i < seconds * 4; ++i) {
            if (Text(Dump()["status"]) == status) return true;
            EXPECT_TRUE(game->Run("frames 15"));
        }
        return false;
    }
    const engine::Device::Dialog* Dialog() { return engine::Services::device()->OpenDialog(); }
    std::string Message() {
        const auto* dialog = Dialog();
        return dialog ? dialog->message : std::string("none");
    }
    std::string ObjectText(const std::string& path) {
        // Output left from earlier commands is thrown away first, otherwise it would be parsed
        // together with the object's JSON.
        game->TakeOutput();
        Run("object " + path);
        // Parsing without exceptions turns bad output into a value that is no object, which gives
        // "none"; an object without a text gives "null".
        const Json object = Json::parse(game->TakeOutput(), nullptr, false);
        return object.is_object() ? Text(object.value("text", Json())) : std::string("none");
    }
    // The settings' achievements button, answering the client's sign-in question when it asks.
    void OpenAchievements() {
        Click("UIController/UI_Main/btn_setting");
        Run("seconds 0.5");
        Click(std::string(kSettings) + "grp_button/btn_achive");
        // The question comes while signed out; once signed in, the button leads straight to the
        // screen and this branch is skipped.
        if (const auto* ask = Dialog()) {
            ASSERT_EQ(ask->buttons.size(), 2u) << ask->message;
            Run("answer OK");
        }
        Run("frames 3");
    }
    void CloseScreenAndSettings() {
        Run("key back");  // the client's screen takes this one
        Run("frames 2");
        Run("key back");  // and the settings this one
        Run("seconds 1");
    }
    void PlayOneRun() {
        Click("UIController/UI_Main/btn_start");
        ASSERT_TRUE(WaitFor("Result"));
        Run("seconds 2");
    }
    // Reads the save file itself and not the running game, so it proves what reached the disk. A
    // file that cannot be decrypted or parsed gives -1, which matches none of the balances the
    // tests set.
    int SavedCoins() {
        std::ifstream file(pimoly::SaveLoad::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(bytes);
        auto record = text ? pimoly::SaveData::FromJson(*text) : std::nullopt;
        return record ? record->curGold : -1;
    }

    std::vector<std::string> reports;
};

TEST_F(Backend, ASignInThroughTheDialogThenPlayUnlocksAnAchievementAndShowsTheStanding) {
    StartGame();
    EXPECT_EQ(Dump()["signedIn"], false);
    EXPECT_EQ(Dialog(), nullptr) << "the start-up sign-in never asks";

    OpenAchievements();
    Json dump = Dump();
    EXPECT_EQ(dump["signedIn"], true);
    EXPECT_EQ(Text(dump["servicesScreen"]), "achievements");
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_achievements/txt_summary"), "0 / 9");
    CloseScreenAndSettings();
    EXPECT_EQ(Text(Dump()["servicesScreen"]), "null");
    EXPECT_EQ(Dialog(), nullptr) << "the back key that closed the screen did not reach the menu";

    // A first run: a new best and the first counted result.
    PlayOneRun();
    bool challenger = false;
    bool scored = false;
    for (const auto& report : reports) {
        // The achievement report is compared whole, while the score is matched by its prefix
        // because its value depends on the run.
        challenger = challenger || report == "new_challenger:100";
        scored = scored || report.rfind("score:", 0) == 0;
    }
    EXPECT_TRUE(challenger);
    EXPECT_TRUE(scored);
    // The search includes inactive objects; the same pointer is used again after the second run.
    auto* result = game->world().FindObjectOfType<pimoly::UI_Result>(true);
    ASSERT_NE(result, nullptr);
    // Kept before the second run, which may raise the best score and would then no longer match
    // the top fetched at its start.
    const auto firstBest = static_cast<int32_t>(pimoly::GameController::instance()->bestScore());
    ASSERT_GT(firstBest, 0);

    // Each run asks for the top as it starts; the second one's result stands against the first's best.
    Click("UIController/UI_Result/btn_home");
    ASSERT_TRUE(WaitFor("Main"));
    Run("seconds 3");
    PlayOneRun();
    EXPECT_EQ(pimoly::AchivementManager::instance()->LeaderBoardTopScore(), firstBest) << "the board's top";
    EXPECT_TRUE(result->grp_topRank->activeInHierarchy());
    EXPECT_FALSE(result->txt_rankscore->text().empty());

    Click("UIController/UI_Result/btn_home");
    ASSERT_TRUE(WaitFor("Main"));
    Run("seconds 3");
    OpenAchievements();
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_achievements/txt_summary"), "1 / 9")
        << "new challenger unlocked";
}

TEST_F(Backend, ACloudCopyComesBackOverALocalChangeAfterTheRefresh) {
    StartGame();
    auto& gc = *pimoly::GameController::instance();
    // 321 is the amount that goes to the cloud; seeing it again later marks the copy that came
    // back.
    gc.SetMyCoin(321);
    Click("UIController/UI_Main/btn_setting");
    Run("seconds 0.5");
    Click(std::string(kSettings) + "grp_button/btn_save");
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_EQ(Dialog()->buttons.size(), 2u) << "signs in first";
    Run("answer OK");
    Run("frames 4");
    ASSERT_EQ(Message(), "Success!");
    Run("answer OK");

    // Both memory and the save file now hold 5, so a later 321 can have come from the server
    // alone.
    pimoly::GameController::instance()->SetMyCoin(5);
    pimoly::SaveLoad::Save(false);
    ASSERT_EQ(SavedCoins(), 5);

    Click(std::string(kSettings) + "grp_button/btn_down");
    ASSERT_EQ(Message(), "Are you sure you want to data download?");
    Run("answer OK");
    Run("frames 4");
    ASSERT_EQ(Message(), "Success!\nGame will restart.");
    Run("answer OK");
    Run("seconds 2");
    const Json dump = Dump();
    EXPECT_EQ(Text(dump["status"]), "Main");
    EXPECT_EQ(dump["coins"], 321);
    EXPECT_EQ(Text(dump["labels"]["coins"]), "321");
    EXPECT_EQ(SavedCoins(), 321);
}

TEST_F(Backend, WithTheServerGoneTheButtonsEndInTheirDialogsAndNothingIsLost) {
    StartGame();
    OpenAchievements();
    ASSERT_EQ(Dump()["signedIn"], true);
    CloseScreenAndSettings();
    pimoly::GameController::instance()->SetMyCoin(99);
    pimoly::SaveLoad::Save(false);
    // Stopped after the sign-in and the save, so the failures below come from the lost server and
    // not from a missing account, and 99 is already on disk.
    backend.Stop();

    Click("UIController/UI_Main/btn_setting");
    Run("seconds 0.5");
    struct Case {
        const char* button;
        std::vector<std::string> dialogs;  // answered OK in turn
    };
    // Saving fails at once with a single dialog, while downloading first asks for consent and
    // fails after the OK.
    const Case cases[] = {
        {"btn_save", {"Unable to save data.\nPlease try again."}},
        {"btn_down", {"Are you sure you want to data download?", "Unable to download.\nPlease try again."}},
    };
    for (const auto& c : cases) {
        Click(std::string(kSettings) + "grp_button/" + c.button);
        for (const auto& expected : c.dialogs) {
            Run("frames 3");
            EXPECT_EQ(Message(), expected) << c.button;
            Run("answer OK");
        }
        // A failed request must also take down the loading indicator. It is looked up with
        // inactive objects included, as a hidden one would otherwise not be found.
        EXPECT_FALSE(game->world().FindIncludingInactive("UIController/obj_loading")->activeInHierarchy());
    }
    // The client's own screen says what is wrong instead of a dialog.
    Click(std::string(kSettings) + "grp_button/btn_achive");
    Run("frames 3");
    EXPECT_EQ(Text(Dump()["servicesScreen"]), "achievements");
    EXPECT_NE(ObjectText("GameServicesUI/pnl_achievements/txt_message"), "");
    // The coins are compared in memory and on disk, since a failed download could damage either
    // one.
    EXPECT_EQ(pimoly::GameController::instance()->GetMyCoin(), 99);
    EXPECT_EQ(SavedCoins(), 99);
}

}  // namespace
