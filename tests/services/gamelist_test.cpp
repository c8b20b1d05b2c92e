// The sibling-games list against the real backend: its rows as the server lists them, the two-tap reward
// kept across a restart, banners kept in the data folder and read from there, and lists whose banners
// cannot be fetched or must not be kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"
#include "platform/Paths.h"
#include "platform/World.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/LocaleManager.h"
#include "services/NetworkManager.h"
#include "services/SCI_OurgameInfo.h"
#include "support/HeadlessGame.h"
#include "support/TestBackend.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pimoly::NetworkManager;
using pimoly::SCI_OurgameInfo;

constexpr const char* kPopup = "UIController/UI_Main/obj_popup/obj_popup_list";
constexpr const char* kRows = "UIController/UI_Main/obj_popup/obj_popup_list/grp_list/Content/";

std::string Text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("null");
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A shipped banner's bytes: a real picture for lists of the test's own.
std::string ShippedBanner(const char* name) {
    return ReadFile(fs::path(PIMOLY_MAKE_CERTS).parent_path().parent_path() / "content" / "banners" / name);
}

// One entry of a list of the test's own, its banner at a path of the test server.
Json Entry(const std::string& name, const std::string& imagePath, int reward = 50) {
    return Json{{"name", name},
                {"description", "About " + name},
                {"imagePath", "{{origin}}/cdn/html5-common/" + imagePath},
                {"landingPageURL", "https://store.pimoly.example/games/" + name},
                {"rewardCoin", reward},
                {"iosBundleID", "example.test." + name},
                {"aosBundleID", "example.test." + name}};
}

class GameList : public ::testing::Test {
  protected:
    GameList() {
        static int counter = 0;
        const std::string stem =
            "pimoly-gamelist-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        dataDir = fs::temp_directory_path() / (stem + "-data");
        contentDir = fs::temp_directory_path() / (stem + "-content");
        fs::remove_all(dataDir);
        fs::remove_all(contentDir);
        fs::create_directories(dataDir);
    }
    ~GameList() override {
        game.reset();
        backend.Stop();
        fs::remove_all(dataDir);
        fs::remove_all(contentDir);
    }

    // The shipped content, or a folder of the test's own when it has written one.
    void StartBackend() {
        if (fs::exists(contentDir)) backend.SetContentDir(contentDir);
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
    }
    void WriteList(const std::vector<Json>& games) {
        WriteFile(contentDir / "ourgames.json", Json{{"games", games}}.dump());
    }
    // A new game process on the same data folder.
    void StartGame() {
        game.reset();
        engine::AppOptions options = backend.GameOptions();
        options.dataDir = dataDir.string();
        game = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game->ok()) << game->error();
        for (int i = 0; i < 400 && Text(game->Dump()["status"]) != "Main"; ++i) Run("frames 5");
        ASSERT_EQ(Text(game->Dump()["status"]), "Main");
        Run("seconds 2");
    }

    void Run(const std::string& line) { ASSERT_TRUE(game->Run(line)) << line << ": " << game->lastError(); }
    // Whether the click reached the element through the ray cast.
    bool Click(const std::string& path) {
        game->TakeOutput();
        EXPECT_TRUE(game->Run("click " + path)) << game->lastError();
        return game->TakeOutput().find("not pressed") == std::string::npos;
    }
    // Opens the list and lets its slide and its banners' downloads finish.
    Json OpenList() {
        EXPECT_TRUE(Click("UIController/UI_Main/btn_gamelist"));
        Run("seconds 1");
        return game->Dump()["gameList"];
    }
    void CloseList() {
        EXPECT_TRUE(Click(std::string(kPopup) + "/btn_close"));
        Run("seconds 1");
    }
    SCI_OurgameInfo& Row(const std::string& item) {
        auto* object = game->world().Find(std::string(kRows) + item);
        EXPECT_NE(object, nullptr) << item;
        return *object->GetComponent<SCI_OurgameInfo>();
    }
    std::optional<pimoly::SaveData> SavedRecord() {
        const std::string bytes = ReadFile(pimoly::SaveLoad::SavePath());
        const std::vector<uint8_t> cipher(bytes.begin(), bytes.end());
        auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(cipher);
        return text ? pimoly::SaveData::FromJson(*text) : std::nullopt;
    }
    // The files the game keeps directly in its data folder, by name, with their bytes.
    std::map<std::string, std::string> OwnFiles() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dataDir))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
        return files;
    }

    testsupport::TestBackend backend;
    std::unique_ptr<testsupport::HeadlessGame> game;
    fs::path dataDir;
    fs::path contentDir;
};

TEST_F(GameList, RowsFollowTheDocumentWithTheComingGameGreyedAndThisGameLeftOut) {
    StartBackend();
    StartGame();
    const Json rows = OpenList();
    ASSERT_TRUE(rows.is_array()) << rows.dump();
    struct Expected {
        const char* item;
        const char* name;
        bool banner;
        bool button;
    };
    // Entry 2 is this game itself: it is left out, and the later rows keep their document indices.
    const Expected expected[] = {{"Item_Ourgames_0", "Blimsu", true, true},
                                 {"Item_Ourgames_1", "Qorvat", true, true},
                                 {"Item_Ourgames_3", "Tindle Garden", true, true},
                                 {"Item_Ourgames_4", "Mopo Dig", false, false}};
    ASSERT_EQ(rows.size(), std::size(expected)) << rows.dump();
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Json& row = rows[i];
        EXPECT_EQ(Text(row["item"]), expected[i].item);
        EXPECT_EQ(Text(row["name"]), expected[i].name);
        EXPECT_EQ(Text(row["state"]), "Notyet") << expected[i].name;
        EXPECT_EQ(row["banner"], expected[i].banner) << expected[i].name;
        EXPECT_EQ(row["button"].is_string(), expected[i].button) << expected[i].name;
    }
    EXPECT_EQ(Row("Item_Ourgames_0").txt_rewardcoin->text(), "300 >");
    EXPECT_EQ(Row("Item_Ourgames_3").txt_rewardcoin->text(), "200 >");
    // The game not out yet: greyed name and description, no banner, no reward button.
    const SCI_OurgameInfo& coming = Row("Item_Ourgames_4");
    EXPECT_NEAR(coming.txt_name->color.a, 70.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(coming.txt_description->color.a, 70.0f / 255.0f, 1e-6f);
    EXPECT_FALSE(coming.btn_reward->gameObject().activeInHierarchy());
    EXPECT_FALSE(coming.img_banner_raw->gameObject().activeInHierarchy());
    EXPECT_EQ(
        game->world().Find(std::string(kPopup) + "/txt_moregames")->GetComponent<engine::Text>()->text(),
        pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_MOREGAMES));

    // Closing takes the rows away; the next opening builds them anew.
    CloseList();
    EXPECT_TRUE(game->Dump()["gameList"].is_null());
    EXPECT_EQ(game->world().FindIncludingInactive(std::string(kRows) + "Item_Ourgames_0"), nullptr);
    EXPECT_EQ(OpenList().size(), std::size(expected));
}

TEST_F(GameList, TheFirstTapOpensTheStoreTheSecondPaysOnceAndTheRowStaysCompleteAfterARestart) {
    StartBackend();
    StartGame();
    pimoly::GameController::instance()->SetMyCoin(10);
    OpenList();
    const std::string button = std::string(kRows) + "Item_Ourgames_0/btn_reward";
    game->Dump();  // the opening's own analytics and addresses

    // First tap: the store page, no coins, the take group with the reward.
    ASSERT_TRUE(Click(button));
    Json dump = game->Dump();
    EXPECT_EQ(dump["urls"], Json::array({"https://store.pimoly.example/games/blimsu"}));
    EXPECT_EQ(dump["coins"], 10);
    EXPECT_EQ(Text(dump["gameList"][0]["state"]), "AleadyShow");
    EXPECT_EQ(dump["analytics"],
              Json::parse(R"([{"name":"PM_SCENE_OUR_GAMES","button_click":"ourgames_blimsu"}])"));
    EXPECT_TRUE(Row("Item_Ourgames_0").grp_get->activeInHierarchy());
    EXPECT_FALSE(Row("Item_Ourgames_0").grp_reward->activeInHierarchy());
    EXPECT_EQ(Row("Item_Ourgames_0").txt_getcoin->text(), "300 >");
    EXPECT_EQ(*pimoly::GameController::instance()->rewardInfo->Find("Blimsu"), 1);

    // Reopened before any save: the table in memory still offers the coins.
    CloseList();
    OpenList();
    EXPECT_EQ(Text(game->Dump()["gameList"][0]["state"]), "AleadyShow");
    EXPECT_TRUE(Row("Item_Ourgames_0").grp_get->activeInHierarchy());

    // Second tap: paid, saved, the button done with, the purse's flare.
    ASSERT_TRUE(Click(button));
    auto* flare = game->world().Find(std::string(kPopup) + "/grp_list_coin/particle_coin02/flare");
    ASSERT_NE(flare, nullptr);
    EXPECT_TRUE(flare->GetComponent<engine::UiParticles>()->isPlaying());
    dump = game->Dump();
    EXPECT_EQ(dump["coins"], 310);
    EXPECT_EQ(dump["urls"], Json::array());
    EXPECT_EQ(Text(dump["gameList"][0]["state"]), "Recieved");
    EXPECT_EQ(game->world()
                  .Find(std::string(kPopup) + "/grp_list_coin/txt_coin")
                  ->GetComponent<engine::Text>()
                  ->text(),
              "310");
    const auto saved = SavedRecord();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->curGold, 310);
    ASSERT_TRUE(saved->rewardInfos);
    EXPECT_EQ(*saved->rewardInfos, (std::vector<pimoly::RewardInfo>{{"Blimsu", 2}}));

    // Once taken, a tap does nothing more.
    Run("seconds 1");
    Click(button);
    EXPECT_EQ(game->Dump()["coins"], 310);
    EXPECT_FALSE(flare->GetComponent<engine::UiParticles>()->isPlaying());

    StartGame();
    EXPECT_EQ(game->Dump()["coins"], 310);
    const Json rows = OpenList();
    EXPECT_EQ(Text(rows[0]["state"]), "Recieved");
    EXPECT_EQ(Text(rows[1]["state"]), "Notyet");
    const SCI_OurgameInfo& done = Row("Item_Ourgames_0");
    EXPECT_FALSE(done.btn_reward->interactable);
    EXPECT_EQ(done.img_button->sprite->name(), "list_btn_complete");
    EXPECT_FALSE(done.grp_reward->activeSelf());
    EXPECT_FALSE(done.grp_get->activeSelf());
}

// The first tap hands the list's address to the platform's opener, a store's as much as a web page's.
// Only an address that would reach into the device or run what the sender wrote is refused, and then
// the tap changes nothing: without an opening the second tap pays nothing.
TEST_F(GameList, TheFirstTapOpensAnyButAnUnsafeAddressAndOnlyAnOpeningLetsTheSecondPay) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://store.pimoly.example/games/a", true},
        {"http://store.pimoly.example/games/b", true},
        {"market://details?id=example.test.c", true},
        {"itms-apps://apps.apple.com/app/id123", true},
        {"file:///etc/passwd", false},
        {"JavaScript:alert(1)", false},
        {" javascript:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"", false},
        {"https://store.pimoly.example/a\nb", false},
        {"store.pimoly.example/games/no-scheme", false},
    };
    WriteList({});
    StartBackend();
    StartGame();
    const std::string button = std::string(kRows) + "Item_Ourgames_0/btn_reward";
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Json entry = Entry("game" + std::to_string(++n), "banners/none.png", 40);
        entry["landingPageURL"] = c.url;
        WriteList({entry});
        pimoly::GameController::instance()->SetMyCoin(10);
        OpenList();
        game->Dump();
        ASSERT_TRUE(Click(button));
        Json dump = game->Dump();
        EXPECT_EQ(dump["urls"], c.opens ? Json::array({c.url}) : Json::array());
        EXPECT_EQ(Text(dump["gameList"][0]["state"]), c.opens ? "AleadyShow" : "Notyet");
        ASSERT_TRUE(Click(button));
        dump = game->Dump();
        EXPECT_EQ(dump["coins"], c.opens ? 50 : 10);
        EXPECT_EQ(Text(dump["gameList"][0]["state"]), c.opens ? "Recieved" : "Notyet");
        EXPECT_EQ(dump["urls"], Json::array());
        CloseList();
    }
}

TEST_F(GameList, ABannerDownloadedOnceIsReadFromTheDataFolderAfterwards) {
    fs::create_directories(contentDir);
    fs::copy(fs::path(PIMOLY_MAKE_CERTS).parent_path().parent_path() / "content", contentDir,
             fs::copy_options::recursive);
    StartBackend();
    StartGame();
    Json rows = OpenList();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]["banner"], true);
    const fs::path kept = fs::path(NetworkManager::ImageFolder()) / "blimsu.png";
    const std::string original = ShippedBanner("blimsu.png");
    EXPECT_EQ(ReadFile(kept), original);
    CloseList();

    // The server now has another picture under that name, and none for Tindle Garden: the kept ones show.
    WriteFile(contentDir / "banners" / "blimsu.png", ShippedBanner("qorvat.png"));
    fs::remove(contentDir / "banners" / "tindle.png");
    rows = OpenList();
    EXPECT_EQ(rows[0]["banner"], true);
    EXPECT_EQ(rows[2]["banner"], true);
    Run("seconds 1");
    EXPECT_EQ(ReadFile(kept), original) << "fetched again";
}

TEST_F(GameList, BannersThatCannotBeFetchedOrKeptLeaveTheRowWorkingAndTheGamesFilesAlone) {
    const std::string picture = ShippedBanner("qorvat.png");
    // A PNG whose header claims a picture far larger than a banner.
    std::string huge = picture.substr(0, 33);
    huge.replace(16, 8, std::string("\x00\x00\x13\x88\x00\x00\x13\x88", 8));
    WriteFile(contentDir / "banners" / "savedGames_En.gd", picture);
    WriteFile(contentDir / "banners" / "analytics.jsonl", picture);
    WriteFile(contentDir / "banners" / "real.png", picture);
    WriteFile(contentDir / "banners" / "notes.png", "not a picture");
    WriteFile(contentDir / "banners" / "huge.png", huge);
    WriteList({Entry("missing", "banners/missing.png"), Entry("save", "banners/savedGames_En.gd"),
               Entry("saveTmp", "banners/savedGames_En.gd.tmp"), Entry("log", "banners/analytics.jsonl"),
               Entry("query", "banners/gone.png?a=/../savedGames_En.gd"), Entry("notes", "banners/notes.png"),
               Entry("huge", "banners/huge.png"),
               Entry("fragment", "banners/real.png#/../../savedGames_En.gd")});
    StartBackend();
    StartGame();
    pimoly::SaveLoad::Save(false);
    const auto before = OwnFiles();
    ASSERT_TRUE(before.contains("savedGames_En.gd"));

    const Json rows = OpenList();
    ASSERT_EQ(rows.size(), 8u) << rows.dump();
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool shown = Text(rows[i]["name"]) == "fragment";
        EXPECT_EQ(rows[i]["banner"], shown) << rows[i].dump();
    }
    // The address's query and fragment never name the file; only plain picture names are kept.
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(NetworkManager::ImageFolder()))
        kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{"real.png"});

    // Every row still takes its taps (the first rows fit in the view).
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Click(Text(rows[i]["button"]))) << rows[i].dump();
        EXPECT_EQ(Text(game->Dump()["gameList"][i]["state"]), "AleadyShow");
    }
    auto after = OwnFiles();
    // The analytics log grows with the taps; nothing else the game keeps was touched.
    after.erase("analytics.jsonl");
    auto expected = before;
    expected.erase("analytics.jsonl");
    EXPECT_EQ(after, expected);
}

TEST_F(GameList, RowsPastTheViewAreReachedByDraggingAndTheListStopsAtItsEnds) {
    std::vector<Json> games;
    for (int i = 0; i < 7; ++i)
        games.push_back(Entry("game" + std::to_string(i), "banners/none.png", 10 + i));
    WriteList(games);
    StartBackend();
    StartGame();
    ASSERT_EQ(OpenList().size(), 7u);
    const std::string last = std::string(kRows) + "Item_Ourgames_6/btn_reward";
    const std::string first = std::string(kRows) + "Item_Ourgames_0/btn_reward";
    EXPECT_FALSE(Click(last)) << "below the view";

    // Far more than the list is long: it stops with its last row in the view.
    Run("drag 568 560 568 40 0.4");
    Run("drag 568 560 568 40 0.4");
    Run("seconds 1");
    EXPECT_FALSE(Click(first)) << "above the view";
    ASSERT_TRUE(Click(last));
    EXPECT_EQ(game->Dump()["urls"], Json::array({"https://store.pimoly.example/games/game6"}));

    Run("drag 568 160 568 620 0.4");
    Run("drag 568 160 568 620 0.4");
    Run("seconds 1");
    EXPECT_TRUE(Click(first));
    EXPECT_EQ(Text(game->Dump()["gameList"][0]["state"]), "AleadyShow");
}

// Whatever the server answers, only a list opens the popup; anything else ends as a lost connection does,
// in the error dialog with the loading indicator gone, and the next opening still works.
TEST_F(GameList, AnAnswerThatIsNoListEndsInTheErrorDialogAndOpensNothing) {
    WriteList({Entry("Blimsu", "banners/none.png")});
    StartBackend();
    StartGame();
    const std::string list = ReadFile(contentDir / "ourgames.json");
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", std::string("\x00\xff{\"games\":[", 11)},
        {"an object without games", "{}"},
        {"games that are no list", R"({"games":{"name":"Blimsu"}})"},
        {"an entry that is no object", R"({"games":[{"name":"Blimsu"},7]})"},
        {"a list at the top", R"([{"name":"Blimsu"}])"},
        {"more games than a maker has",
         Json{{"games", std::vector<Json>(pimoly::kMaxOurgames + 1, Entry("Blimsu", ""))}}.dump()},
        // Past the cap on text answers, however well formed.
        {"larger than a list ever is", list.substr(0, list.size() - 3) + ",\"padding\":\"" +
                                           std::string(NetworkManager::kMaxTextBytes, 'x') + "\"}]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(contentDir / "ourgames.json", c.body);
        const Json rows = OpenList();
        const Json dump = game->Dump();
        EXPECT_TRUE(rows.is_null()) << rows.dump();
        EXPECT_EQ(dump["popups"], Json::array());
        ASSERT_TRUE(dump["dialog"].is_object());
        EXPECT_EQ(Text(dump["dialog"]["message"]),
                  pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR));
        const auto* loading = game->world().FindIncludingInactive("UIController/obj_loading");
        ASSERT_NE(loading, nullptr);
        EXPECT_FALSE(loading->activeInHierarchy());
        Run("answer OK");
    }
    // The empty list is a list, and so is the longest; the real one opens as before.
    WriteFile(contentDir / "ourgames.json", R"({"games":[]})");
    EXPECT_EQ(OpenList(), Json::array());
    EXPECT_TRUE(game->Dump()["dialog"].is_null());
    CloseList();
    WriteFile(contentDir / "ourgames.json",
              Json{{"games", std::vector<Json>(pimoly::kMaxOurgames, Entry("Blimsu", ""))}}.dump());
    EXPECT_EQ(OpenList().size(), pimoly::kMaxOurgames);
    CloseList();
    WriteFile(contentDir / "ourgames.json", list);
    EXPECT_EQ(OpenList().size(), 1u) << game->Dump().dump();
}

TEST(GameListImagePath, OnlyAPlainPictureNameFromTheAddressesPathInTheBannerFolder) {
    const std::string folder = NetworkManager::ImageFolder();
    ASSERT_EQ(folder, engine::Paths::DataDir() + "/banners");
    struct Case {
        std::string url;
        std::string name;  // empty: refused
    };
    const Case cases[] = {
        {"https://127.0.0.1:8443/cdn/html5-common/banners/blimsu.png", "blimsu.png"},
        {"https://cdn.pimoly.example/b/Qorvat_2-big.JPG", "Qorvat_2-big.JPG"},
        {"https://cdn.pimoly.example/b/x.jpeg", "x.jpeg"},
        {"https://cdn.pimoly.example/x.png?a=/../b", "x.png"},
        {"https://cdn.pimoly.example/x.png?a=/../savedGames_En.gd", "x.png"},
        {"https://cdn.pimoly.example/x.png#/../../savedGames_En.gd", "x.png"},
        {"https://cdn.pimoly.example/a/savedGames_En.gd", ""},
        {"https://cdn.pimoly.example/a/savedGames_En.gd.tmp", ""},
        {"https://cdn.pimoly.example/a/savedGames_En.gd.unreadable", ""},
        {"https://cdn.pimoly.example/a/analytics.jsonl", ""},
        {"https://cdn.pimoly.example/a/gameservices.json", ""},
        {"https://cdn.pimoly.example/a/x.svg", ""},
        {"https://cdn.pimoly.example/a/x.png.gd", ""},
        {"https://cdn.pimoly.example/a/.png", ""},
        {"https://cdn.pimoly.example/a/..", ""},
        {"https://cdn.pimoly.example/a/%2e%2e%2fx.png", ""},
        {"https://cdn.pimoly.example/a\\..\\b.png", ""},
        {"https://cdn.pimoly.example/a/x y.png", ""},
        {"https://cdn.pimoly.example/banners/", ""},
        {"https://cdn.pimoly.example?x=/y.png", ""},
        {"https://evil.png", ""},
        {"banners/x.png", ""},
        {"", ""},
        {"https://cdn.pimoly.example/" + std::string(200, 'a') + ".png", ""},
    };
    for (const auto& c : cases) {
        const std::string path = NetworkManager::ImagePathFor(c.url);
        EXPECT_EQ(path, c.name.empty() ? std::string() : folder + "/" + c.name) << c.url;
    }
}

}  // namespace
