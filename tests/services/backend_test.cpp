// The game against its real backend, started by the test: signing in through the client's dialog, an
// achievement and a best score reached by play, the standing on the result screen and the leaderboard's
// scores, the cloud copy there and back, a button's sign-in while the start-up one runs, progress reached
// before the first sign-in, the client's texts in the player's language, and the same buttons once the
// server has gone.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Ingame.h"
#include "screens/UI_Result.h"
#include "screens/UI_Shop.h"
#include "services/AchivementData.h"
#include "services/AchivementManager.h"
#include "support/BackendGameTest.h"
#include "ui/UIController.h"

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
        Json dump = game->Dump();
        for (const auto& report : dump["reports"]) reports.push_back(Text(report));
        return dump;
    }
    bool WaitFor(const std::string& status, int seconds = 90) {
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
        game->TakeOutput();
        Run("object " + path);
        const Json object = Json::parse(game->TakeOutput(), nullptr, false);
        return object.is_object() ? Text(object.value("text", Json())) : std::string("none");
    }
    // A services button of the settings ("btn_achive", "btn_leaderboard"), answering the client's sign-in
    // question when it asks.
    void OpenServicesScreen(const std::string& button) {
        Click("UIController/UI_Main/btn_setting");
        Run("seconds 0.5");
        Click(std::string(kSettings) + "grp_button/" + button);
        if (const auto* ask = Dialog()) {
            ASSERT_EQ(ask->buttons.size(), 2u) << ask->message;
            Run("answer OK");
        }
        Run("frames 3");
    }
    void OpenAchievements() { OpenServicesScreen("btn_achive"); }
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
    int SavedCoins() {
        std::ifstream file(pimoly::SaveLoad::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(bytes);
        auto record = text ? pimoly::SaveData::FromJson(*text) : std::nullopt;
        return record ? record->curGold : -1;
    }

    // The backend's API straight from the test, as another device would use it.
    Json Api(const std::string& method, const std::string& path, const Json& body = Json::object(),
             const std::string& token = {}) {
        httplib::SSLClient http("127.0.0.1", backend.port());
        http.set_ca_cert_path(backend.caBundle().c_str());
        http.enable_server_certificate_verification(true);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const auto answer = method == "POST"
                                ? http.Post(path.c_str(), headers, body.dump(), "application/json")
                                : http.Get(path.c_str(), headers);
        EXPECT_TRUE(answer) << method << " " << path;
        return answer ? Json::parse(answer->body, nullptr, false) : Json();
    }
    // Another player, with a score on the board.
    void PostRivalScore(int64_t score) {
        const Json rival = Api("POST", "/v1/players");
        const std::string id = Text(rival["playerId"]);
        Api("POST",
            "/v1/players/" + id + "/leaderboards/" + pimoly::AchivementData::GetLeaderboardID() + "/scores",
            {{"score", score}}, Text(rival["token"]));
    }
    // The texts of the chosen language, and the English ones, from the locale file.
    std::string Locale(pimoly::ScreenTextID id) { return pimoly::LocaleManager::instance()->GetLocale(id); }
    std::string English(pimoly::ScreenTextID id) {
        for (const auto& language : pimoly::LocaleManager::instance()->LocaleDatas) {
            const auto at = static_cast<size_t>(pimoly::LocaleID::LOCALE_MAX) + static_cast<size_t>(id);
            if (language.languageID == "EN" && at < language.locales.size()) return language.locales[at];
        }
        return "none";
    }
    // A folder of the test's own for the game's data, so a second game can start on the first one's.
    std::filesystem::path DataFolder(const std::string& name) {
        auto folder = std::filesystem::temp_directory_path() /
                      ("pimoly-backend-data-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        folders.push_back(folder);
        return folder;
    }
    void TearDown() override {
        BackendGameTest::TearDown();
        for (const auto& folder : folders) std::filesystem::remove_all(folder);
    }

    std::vector<std::string> reports;
    std::vector<std::filesystem::path> folders;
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
        challenger = challenger || report == "new_challenger:100";
        scored = scored || report.rfind("score:", 0) == 0;
    }
    EXPECT_TRUE(challenger);
    EXPECT_TRUE(scored);
    auto* result = game->world().FindObjectOfType<pimoly::UI_Result>(true);
    ASSERT_NE(result, nullptr);
    const auto firstBest = static_cast<int32_t>(pimoly::GameController::instance()->bestScore());
    ASSERT_GT(firstBest, 0);
    // The board was empty when the run started: no standing, the score in its larger place.
    EXPECT_FALSE(result->grp_topRank->activeInHierarchy()) << "a standing against nobody";
    EXPECT_EQ(result->txt_score->fontSize, 54.0f);

    // Each run asks for the top as it starts. Alone on the board, the player stands against nobody but
    // themselves; once someone else has a score, the result stands against the board's top.
    struct Case {
        const char* name;
        int64_t rivalScore;  // posted before the run; 0 for none
        bool standing;
    };
    const Case cases[] = {{"alone with the first run's best", 0, false}, {"and a rival", 222, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rivalScore > 0) PostRivalScore(c.rivalScore);
        Click("UIController/UI_Result/btn_home");
        ASSERT_TRUE(WaitFor("Main"));
        Run("seconds 3");
        const auto bestBefore = static_cast<int32_t>(pimoly::GameController::instance()->bestScore());
        PlayOneRun();
        EXPECT_EQ(pimoly::AchivementManager::instance()->LeaderBoardTopScore(),
                  std::max<int32_t>(bestBefore, static_cast<int32_t>(c.rivalScore)))
            << "the board's top as the run started";
        EXPECT_EQ(result->grp_topRank->activeInHierarchy(), c.standing);
        EXPECT_EQ(result->txt_score->fontSize, c.standing ? 48.0f : 54.0f);
    }

    Click("UIController/UI_Result/btn_home");
    ASSERT_TRUE(WaitFor("Main"));
    Run("seconds 3");
    // The leaderboard writes its scores as the game writes every distance.
    const auto best = static_cast<int32_t>(pimoly::GameController::instance()->bestScore());
    OpenServicesScreen("btn_leaderboard");
    ASSERT_EQ(Text(Dump()["servicesScreen"]), "leaderboard");
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_leaderboard/txt_title"), "Best distance");
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_leaderboard/row_0/txt_score"),
              pimoly::FormatDistance(std::max(best, 222)));
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_leaderboard/row_1/txt_score"),
              pimoly::FormatDistance(std::min(best, 222)));
    EXPECT_EQ(pimoly::FormatDistance(222), "2.22 M");
    CloseScreenAndSettings();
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

// A button pressed while the silent start-up sign-in is still on its way joins it. When the kept token is
// refused, the player is still asked to sign in; with a good one the screen opens without a question.
TEST_F(Backend, AButtonDuringTheStartUpSignInStillAsksWhenTheKeptTokenIsRefused) {
    const Json player = Api("POST", "/v1/players");
    struct Case {
        const char* name;
        std::string token;
        bool asks;
    };
    const Case cases[] = {{"a refused token", std::string(64, '0'), true},
                          {"a good token", Text(player["token"]), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = DataFolder(c.asks ? "refused" : "good");
        std::ofstream(folder / "gameservices.json") << Json{
            {"server", backend.url() + "/v1"},
            {"playerId", Text(player["playerId"])},
            {"token", c.token}}.dump();
        engine::AppOptions options = backend.GameOptions();
        options.dataDir = folder.string();
        game = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game->ok()) << game->error();
        // Frame by frame until the start-up sign-in has asked the server, whose answer comes a frame later.
        pimoly::AchivementManager* services = nullptr;
        for (int i = 0; i < 100 && !(services && services->isInitialized); ++i) {
            Run("frames 1");
            services = pimoly::AchivementManager::instance();
        }
        ASSERT_TRUE(services && services->isInitialized);
        ASSERT_FALSE(services->alreadyInitTry) << "the start-up sign-in is still on its way";
        services->ShowAchivementUI();  // what the settings' achievements button does
        Run("frames 2");
        if (c.asks) {
            const auto* ask = Dialog();
            ASSERT_NE(ask, nullptr) << "the player is asked";
            EXPECT_EQ(ask->message, Locale(pimoly::ScreenTextID::COMM_SIGNIN_ASK));
            EXPECT_EQ(ask->buttons.size(), 2u);
            Run("answer OK");
            Run("frames 3");
        }
        EXPECT_EQ(Message(), "none");
        const Json dump = Dump();
        EXPECT_EQ(dump["signedIn"], true);
        EXPECT_EQ(Text(dump["servicesScreen"]), "achievements");
        game.reset();
    }
}

// A new player reaches achievements before ever signing in: they are kept in the data folder, across a
// restart, and reported once at the first sign-in, before the achievements screen reads them.
TEST_F(Backend, AchievementsReachedBeforeTheFirstSignInAreReportedWhenThePlayerSignsIn) {
    using Skin = pimoly::EnumExpression::PlayerSkinType;
    const auto folder = DataFolder("offline");
    const auto kept = folder / "gameservices-progress.json";
    engine::AppOptions options = backend.GameOptions();
    options.dataDir = folder.string();
    StartGameWith(options);
    auto& gc = *pimoly::GameController::instance();
    gc.AddMyCoin(5000);
    for (const Skin skin : {Skin::Dino, Skin::Fox, Skin::Tiger}) ASSERT_TRUE(gc.PurchaseSkin(skin));
    pimoly::UIController::instance()->SetActiveShop(true);
    Run("seconds 1");
    auto* shop = game->world().FindObjectOfType<pimoly::UI_Shop>(true);
    ASSERT_NE(shop, nullptr);
    shop->OnClick_BTN_Buy();  // four skins owned
    Dump();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "rich_rich:100"), reports.end());
    EXPECT_NE(std::find(reports.begin(), reports.end(), "genius_transformer:100"), reports.end());
    EXPECT_EQ(Dump()["signedIn"], false);
    EXPECT_TRUE(std::filesystem::exists(kept));
    game.reset();

    StartGameWith(options);
    EXPECT_EQ(Dump()["signedIn"], false) << "never signed in: the start-up sign-in stays silent";
    OpenAchievements();
    EXPECT_EQ(Dump()["signedIn"], true);
    EXPECT_EQ(ObjectText("GameServicesUI/pnl_achievements/txt_summary"), "2 / 9");
    EXPECT_FALSE(std::filesystem::exists(kept)) << "reported, so not kept for another sign-in";
}

// In Korean every dialog and the game services' own texts read the locale file's Korean, not English.
TEST_F(Backend, TheDialogsAndTheServicesTextsReadThePlayersLanguage) {
    using pimoly::ScreenTextID;
    engine::AppOptions options = backend.GameOptions();
    options.language = engine::LocaleTagForLanguageOption("KO");
    StartGameWith(options);
    ASSERT_EQ(pimoly::LocaleManager::instance()->currentLocaleData->languageID, "KO");
    const auto localised = [&](const std::string& shown, ScreenTextID id) {
        EXPECT_EQ(shown, Locale(id)) << ToString(id);
        EXPECT_NE(shown, English(id)) << ToString(id);
    };
    const auto expectDialog = [&](ScreenTextID message, std::vector<ScreenTextID> buttons,
                                  std::string title = {}) {
        const auto* dialog = Dialog();
        ASSERT_NE(dialog, nullptr) << ToString(message);
        EXPECT_EQ(dialog->title, title);
        localised(dialog->message, message);
        ASSERT_EQ(dialog->buttons.size(), buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) localised(dialog->buttons[i], buttons[i]);
    };
    const std::vector<ScreenTextID> okCancel = {ScreenTextID::COMM_OK, ScreenTextID::COMM_CANCEL};

    // The free badge of the daily bonus, and the exit question.
    localised(ObjectText("UIController/UI_Main/obj_grp_bonus/grp_mirncontents/img_mode/txt_free"),
              ScreenTextID::COMM_FREE);
    Run("key back");
    expectDialog(ScreenTextID::COMM_EXIT_ASK, okCancel);
    Run("answer CANCEL");

    // The sign-in question, the leaderboard's title and its empty board, the achievements' title.
    Click("UIController/UI_Main/btn_setting");
    Run("seconds 0.5");
    Click(std::string(kSettings) + "grp_button/btn_leaderboard");
    expectDialog(ScreenTextID::COMM_SIGNIN_ASK, {ScreenTextID::COMM_SIGNIN, ScreenTextID::COMM_NOTNOW},
                 Locale(ScreenTextID::COMM_SERVICES));
    Run("answer OK");
    Run("frames 3");
    ASSERT_EQ(Text(Dump()["servicesScreen"]), "leaderboard");
    localised(ObjectText("GameServicesUI/pnl_leaderboard/txt_title"), ScreenTextID::COMM_BEST_DISTANCE);
    localised(ObjectText("GameServicesUI/pnl_leaderboard/txt_message"), ScreenTextID::COMM_NO_SCORES);
    Run("key back");
    Click(std::string(kSettings) + "grp_button/btn_achive");
    Run("frames 3");
    localised(ObjectText("GameServicesUI/pnl_achievements/txt_title"), ScreenTextID::COMM_ACHIEVEMENTS);
    Run("key back");

    // The cloud copy's success, then, with the server gone, the screen's message and the failures.
    Click(std::string(kSettings) + "grp_button/btn_save");
    Run("frames 4");
    expectDialog(ScreenTextID::COMM_SUCCESS, {ScreenTextID::COMM_OK});
    Run("answer OK");
    backend.Stop();
    Click(std::string(kSettings) + "grp_button/btn_achive");
    Run("frames 3");
    localised(ObjectText("GameServicesUI/pnl_achievements/txt_message"),
              ScreenTextID::COMM_SERVICES_UNREACHABLE);
    Run("key back");
    Click(std::string(kSettings) + "grp_button/btn_save");
    Run("frames 3");
    expectDialog(ScreenTextID::COMM_SAVE_FAILED, {ScreenTextID::COMM_OK});
    Run("answer OK");
    Click(std::string(kSettings) + "grp_button/btn_down");
    expectDialog(ScreenTextID::COMM_DOWNLOAD_ASK, okCancel);
    Run("answer OK");
    Run("frames 3");
    expectDialog(ScreenTextID::COMM_DOWNLOAD_FAILED, {ScreenTextID::COMM_OK});
    Run("answer OK");

    // A first run is a new record: the bonus offer's marker.
    Run("key back");
    Run("seconds 1");
    PlayOneRun();
    localised(ObjectText("UIController/UI_Result/obj_bonusCoin/obj_bonus/txt_new"), ScreenTextID::COMM_NEW);
}

}  // namespace
