// The platform-service managers as the screens use them: sign-in chains of the game services with their
// dialogs, the leaderboard top, the cloud copy; the rewarded video's show, reward and close; the content
// client's failure path. A scripted client stands in for the platform's where a test needs one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/services/GameServicesClient.h"
#include "platform/services/RewardedVideoNetwork.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Main.h"
#include "services/AchivementData.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/NetworkManager.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedVideos.h"
#include "ui/UIController.h"

namespace {

using pimoly::AchivementManager;
using pimoly::AdMobManager;
using pimoly::LocaleID;
using pimoly::NetworkManager;
using NextProcessType = AchivementManager::NextProcessType;

// Answers every call at once, as a client with a cached answer would, and records what it was asked.
class ScriptedGameServices : public engine::GameServicesClient {
  public:
    bool signedIn = false;
    bool signInSucceeds = true;
    bool scoresValid = true;
    std::vector<ScoreEntry> topScores;
    bool openSucceeds = true;
    // Handed out by ReadSavedGame, while an upload lands in committed. The two are separate, so a
    // commit does not change what the next read returns.
    std::vector<uint8_t> cloudBytes;
    std::vector<uint8_t> committed;
    // The -1 stands until the first commit, so a value left untouched cannot pass for a real time
    // of day.
    int64_t committedPlayedTime = -1;
    std::string committedDescription;
    // Calls in the order they came, with their main argument, for example "scores 1".
    // IsAuthenticated and SignOut leave no entry, so tests can read the last entries as the
    // chain's latest requests.
    std::vector<std::string> calls;

    bool IsAuthenticated() const override { return signedIn; }
    void Authenticate(bool, std::function<void(bool, const std::string&)> done) override {
        calls.push_back("authenticate");
        signedIn = signInSucceeds;
        done(signInSucceeds, signInSucceeds ? "" : "refused");
    }
    void SignOut() override { signedIn = false; }
    void ReportProgress(const std::string& id, double, std::function<void(bool)> done) override {
        calls.push_back("achievement " + id);
        done(true);
    }
    void LoadTopScores(const std::string&, int32_t rows,
                       std::function<void(bool, const std::vector<ScoreEntry>&)> done) override {
        calls.push_back("scores " + std::to_string(rows));
        done(scoresValid, {topScores.begin(), topScores.begin() + std::min<size_t>(rows, topScores.size())});
    }
    void ReportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override {
        calls.push_back("score " + std::to_string(score) + " " + id);
        done(true);
    }
    void ShowAchievementsUI() override { calls.push_back("achievements ui"); }
    void ShowLeaderboardUI(const std::string&) override { calls.push_back("leaderboard ui"); }
    void OpenSavedGame(const std::string& name, std::function<void(bool, SavedGameHandle)> done) override {
        calls.push_back("open " + name);
        done(openSucceeds, openSucceeds ? std::make_shared<SavedGame>() : nullptr);
    }
    void ReadSavedGame(const SavedGameHandle&,
                       std::function<void(bool, const std::vector<uint8_t>&)> done) override {
        calls.push_back("read");
        done(true, cloudBytes);
    }
    void CommitSavedGame(const SavedGameHandle&, int64_t playedTime, const std::string& description,
                         const std::vector<uint8_t>& bytes, std::function<void(bool)> done) override {
        calls.push_back("commit");
        committed = bytes;
        committedPlayedTime = playedTime;
        committedDescription = description;
        done(true);
    }
    void DeleteSavedGame(const SavedGameHandle&) override { calls.push_back("delete"); }
};

using testsupport::ScriptedVideos;

// The real game at its main menu, with or without platform services installed.
class Services : public ::testing::Test {
  protected:
    // The clients go in before the game is built, because the start-up sign-in already runs while
    // the game comes up to its menu. Anything a test wants that sign-in to meet must be set on the
    // client before calling this.
    void Start(engine::GameServicesClient* client, engine::RewardedVideoNetwork* videos) {
        engine::Services::InstallGameServices(client);
        engine::Services::InstallRewardedVideo(videos);
        game = std::make_unique<testsupport::HeadlessGame>();
        ASSERT_TRUE(game->ok()) << game->error();
        // Polls in steps of five frames and stops as soon as the menu is reached. The limit of 400
        // steps, 2000 frames in all, turns a start that hangs into a failed test.
        for (int i = 0; i < 400 && Status() != "Main"; ++i) ASSERT_TRUE(game->Run("frames 5"));
        ASSERT_EQ(Status(), "Main");
    }
    // The game goes first, while the clients it uses are still installed. Clearing the pointers
    // afterwards keeps the next test from finding clients that belonged to this fixture.
    void TearDown() override {
        game.reset();
        engine::Services::InstallGameServices(nullptr);
        engine::Services::InstallRewardedVideo(nullptr);
    }
    std::string Status() {
        // A missing or non-string status reads as empty text, so the wait in Start goes on polling
        // instead of throwing on the conversion.
        const auto status = game->Dump()["status"];
        return status.is_string() ? status.get<std::string>() : std::string();
    }
    engine::Device& device() { return *engine::Services::device(); }
    // The open dialog's title and message, or "none".
    std::string Dialog() {
        const auto* open = device().OpenDialog();
        // The bar is there even when the title is empty, so "|Success!" means a dialog with a
        // message and no title.
        return open ? open->title + "|" + open->message : "none";
    }
    std::string Locale(LocaleID id) { return pimoly::LocaleManager::instance()->GetLocale(id); }
    AchivementManager& services() { return *AchivementManager::instance(); }
    bool LoadingShown() {
        // The search includes inactive objects because a hidden indicator is still in the scene.
        // activeInHierarchy also counts hidden parents, and a missing object reads as not shown.
        auto* loading = game->world().FindIncludingInactive("UIController/obj_loading");
        return loading && loading->activeInHierarchy();
    }

    // Members, so they outlive the game that holds on to them.
    ScriptedGameServices client;
    ScriptedVideos videos;
    // Declared after the clients, so it is destroyed before them even if TearDown has not released
    // it.
    std::unique_ptr<testsupport::HeadlessGame> game;
};

// The whole text must be a number: "12345 m" gives 0 and not 12345, and a thousands separator
// spoils the value too. 99999999999 is above the 32-bit limit of 2147483647 and also gives 0, not
// a wrapped or clamped score.
TEST(LeaderboardScoreText, PlainDigitsWithAnOptionalSignElseZero) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"12345", 12345}, {"+7", 7},      {"-3", -3}, {"12,345", 0},
                          {"", 0},          {"12345 m", 0}, {"abc", 0}, {"99999999999", 0}};
    for (const auto& c : cases) EXPECT_EQ(pimoly::ParseLeaderboardScore(c.text), c.value) << c.text;
}

TEST(AchievementIdentifiers, NineDistinctAndEmptyOutsideTheRange) {
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(
            pimoly::AchivementData::GetAchivementID(static_cast<pimoly::EnumExpression::AchivementType>(i)));
    for (const auto& id : ids) EXPECT_EQ(id.size(), 18u) << id;
    // std::unique drops only neighbouring duplicates, so the list is sorted first. It returns the
    // end iterator exactly when nothing was dropped, which means all nine differ.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    // Valid values run from 0 to 8, so 9 is the first one past the range.
    EXPECT_EQ(pimoly::AchivementData::GetAchivementID(static_cast<pimoly::EnumExpression::AchivementType>(9)),
              "");
    EXPECT_EQ(pimoly::AchivementData::GetLeaderboardID().size(), 18u);
}

TEST_F(Services, WithTheServerUnreachableEveryButtonChainEndsInItsDialogWithTheIndicatorHidden) {
    Start(nullptr, nullptr);  // the desktop's own client, pointed where nothing answers
    struct Case {
        std::function<void()> press;
        std::string dialog;
    };
    const std::vector<Case> cases = {
        {[this] { services().ShowAchivementUI(); },
         Locale(LocaleID::COMM_SORRY) + "|" + Locale(LocaleID::COMM_ERROR)},
        {[this] { services().ShowLeaderboardUI(); },
         Locale(LocaleID::COMM_SORRY) + "|" + Locale(LocaleID::COMM_ERROR)},
        {[this] {
             // Raised by hand so that the later LoadingShown check proves the failing chain hid
             // it. An indicator that was never up would pass that check anyway.
             pimoly::UIController::instance()->SetActiveLoading(true);
             services().Initialize(NextProcessType::SaveData);
         },
         "|Unable to save data.\nPlease try again."},
        {[this] {
             pimoly::UIController::instance()->SetActiveLoading(true);
             services().Initialize(NextProcessType::LoadData);
         },
         "|Unable to download.\nPlease try again."},
    };
    for (const auto& c : cases) {
        c.press();
        // The client asks first; signing in then fails on the way to the server.
        const auto* ask = device().OpenDialog();
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->buttons.size(), 2u);
        device().Answer(0);
        // Unlike the scripted client, this one does not answer inside the call, so the failure
        // needs frames to arrive and open its dialog.
        ASSERT_TRUE(game->Run("frames 2"));
        EXPECT_EQ(Dialog(), c.dialog);
        EXPECT_FALSE(LoadingShown());
        // Closes the failure dialog, so the next case finds its own question open and not this
        // leftover.
        device().Answer(0);
    }
    // Reports are dropped without a signed-in player; nothing is shown for them.
    services().ReportProgressAchivement(pimoly::EnumExpression::AchivementType::sprinter, 100.0);
    EXPECT_EQ(Dialog(), "none");
}

TEST_F(Services, ASignedOutButtonSignsInFirstThenCarriesOn) {
    // Must come before Start, so that it is the start-up sign-in that gets refused.
    client.signInSucceeds = false;
    Start(&client, nullptr);
    EXPECT_TRUE(services().alreadyInitTry);  // the start-up sign-in was tried and failed silently
    EXPECT_EQ(Dialog(), "none");
    // The start-up has already left entries in the log, so the check compares against this count
    // and not against zero.
    const size_t startupCalls = client.calls.size();
    services().Initialize(NextProcessType::None);  // once tried, the start-up sign-in is not repeated
    EXPECT_EQ(client.calls.size(), startupCalls);

    client.signInSucceeds = true;
    services().ShowAchivementUI();
    // Guards the index below: with fewer than two entries, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(client.calls.size(), 2u);
    // The last two entries show the order: sign-in first, then the view, both from the single
    // press, since the scripted client answers within the call.
    EXPECT_EQ(client.calls[client.calls.size() - 2], "authenticate");
    EXPECT_EQ(client.calls.back(), "achievements ui");
    services().ShowLeaderboardUI();  // signed in now: straight to the view
    EXPECT_EQ(client.calls.back(), "leaderboard ui");
    EXPECT_EQ(Dialog(), "none");
}

TEST_F(Services, TheLeaderboardTopIsKnownOnlyAfterAValidAnswer) {
    client.signedIn = true;
    Start(&client, nullptr);
    using Entry = engine::GameServicesClient::ScoreEntry;
    const Entry rival{"4200", false};
    const Entry mine{"4200", true};
    struct Case {
        bool valid;
        std::vector<Entry> rows;
        bool loaded;
        int32_t top;
        bool others;  // someone besides the player is on the board
    };
    const Case cases[] = {{true, {rival}, true, 4200, true},
                          {true, {}, true, 0, false},
                          {true, {{"4,200", false}}, true, 0, true},
                          {false, {rival}, false, 0, false},
                          {true, {mine}, true, 4200, false},
                          {true, {mine, {"100", false}}, true, 4200, true},
                          {true, {rival, {"100", true}}, true, 4200, true}};
    for (const auto& c : cases) {
        client.scoresValid = c.valid;
        client.topScores = c.rows;
        services().LoadScore(pimoly::AchivementData::GetLeaderboardID(), 1);
        EXPECT_EQ(services().loadedLeaderboardInfo, c.loaded);
        EXPECT_EQ(services().LeaderBoardHasOthers(), c.others) << c.rows.size();
        if (c.loaded) {
            EXPECT_EQ(services().LeaderBoardTopScore(), c.top);
        }
    }
    client.signedIn = false;
    services().LoadScore(pimoly::AchivementData::GetLeaderboardID(), 1);
    EXPECT_FALSE(services().loadedLeaderboardInfo);
}

TEST_F(Services, ACloudSaveSignsInThenUploadsTheSaveFileStampedWithTheTimeOfDay) {
    client.signInSucceeds = false;
    Start(&client, nullptr);
    // The start-up sign-in has failed by now, so the player is signed out. Allowing it from here
    // on makes the save chain do the signing in itself.
    client.signInSucceeds = true;
    // Pins the time that the upload is stamped with: 14:30 is 52200 seconds after midnight, so
    // about 52200000 milliseconds are expected below. The tolerance of one second leaves room for
    // the clock to move on meanwhile.
    ASSERT_TRUE(game->Run("clock 2026-12-25T14:30:00"));
    pimoly::GameController::instance()->SetMyCoin(321);
    ASSERT_TRUE(game->Run("click UIController/UI_Main/btn_setting"));
    services().Initialize(NextProcessType::SaveData);  // what the settings' cloud save does when signed out
    EXPECT_EQ(client.calls.back(), "commit");
    EXPECT_EQ(Dialog(), "|Success!");
    device().Answer(0);
    EXPECT_FALSE(LoadingShown());
    // The uploaded bytes are the save file just written, so they read back as its record.
    ASSERT_FALSE(client.committed.empty());
    ASSERT_TRUE(pimoly::SaveLoad::SyncFromCloudData(client.committed));
    EXPECT_EQ(pimoly::GameController::instance()->GetMyCoin(), 321);
    // The time of day on the game's clock, whatever the real playing time.
    EXPECT_NEAR(static_cast<double>(client.committedPlayedTime), (14 * 3600 + 30 * 60) * 1000.0, 1000.0);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the text free.
    EXPECT_EQ(client.committedDescription.rfind("Saved game at ", 0), 0u);
}

TEST_F(Services, ACloudDownloadTakesOnlyACopyThatReads) {
    client.signedIn = true;
    Start(&client, nullptr);
    auto& gc = *pimoly::GameController::instance();
    gc.SetMyCoin(777);
    // Writes the purse of 777 to the save file, whose bytes then serve as the cloud copy.
    pimoly::SaveLoad::Save(false);
    std::vector<uint8_t> good;
    // A good copy: the current save file's bytes.
    {
        std::ifstream in(pimoly::SaveLoad::SavePath(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // An empty copy would turn the success case below into the same input as the first failing
    // one.
    ASSERT_FALSE(good.empty());
    // Memory now differs from the copy, so the purse tells which record is in force: 5 while a
    // download is refused, 777 once it is taken.
    gc.SetMyCoin(5);

    struct Case {
        std::vector<uint8_t> bytes;
        bool openSucceeds;
        std::string dialog;
        int coins;
    };
    // The copy fails in turn by being empty, by being three bytes that do not read as a record,
    // and by an open that fails although the bytes are good. The good copy comes last because it
    // replaces the purse the others expect to find unchanged.
    const std::vector<Case> cases = {
        {{}, true, "|Unable to download.\nPlease try again.", 5},
        {{1, 2, 3}, true, "|Unable to download.\nPlease try again.", 5},
        {good, false, "|Unable to download.\nPlease try again.", 5},
        {good, true, "|Success!\nGame will restart.", 777},
    };
    for (const auto& c : cases) {
        client.cloudBytes = c.bytes;
        client.openSucceeds = c.openSucceeds;
        services().LoadGameData();
        EXPECT_EQ(Dialog(), c.dialog);
        EXPECT_EQ(gc.GetMyCoin(), c.coins);
        // Only the failure dialogs are answered here. The success dialog stays open, because
        // answering it starts the restart that is checked after the loop.
        if (c.coins == 5) device().Answer(0);
    }
    // Confirming the restart reloads the scene behind a fade and comes back to the main menu; the menu
    // shows the downloaded purse at once, before the fade.
    device().Answer(0);
    const auto* menu = pimoly::UIController::instance()
                           ->GetUI(pimoly::GameControllerEnums::GameStatus::Main)
                           ->GetComponent<pimoly::UI_Main>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->txt_coin->text(), "777");
    ASSERT_TRUE(game->Run("seconds 8"));
    // The controller is asked for afresh, so the check does not rest on the reference taken before
    // the scene was reloaded.
    EXPECT_EQ(pimoly::GameController::instance()->GetMyCoin(), 777);
}

// The copy replaces the session's progress as well: a shield fitted from the purse it replaces, and the
// free bonus of a day the copy has already played, do not come along into the restarted scene.
TEST_F(Services, ACloudDownloadLeavesTheSessionsShieldAndFreeBonusBehind) {
    client.signedIn = true;
    Start(&client, nullptr);
    ASSERT_TRUE(game->Run("clock 2026-12-25T13:00:00"));
    auto& gc = *pimoly::GameController::instance();
    // The copy: 100 coins, and today's bonus played at 08:00, so the next one takes a video.
    gc.SetMyCoin(100);
    gc.lastBonusPlayTime = engine::DateTime(2026, 12, 25, 8, 0, 0);
    pimoly::SaveLoad::Save(false);
    {
        std::ifstream in(pimoly::SaveLoad::SavePath(), std::ios::binary);
        client.cloudBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The session: yesterday's bonus, so today's first is free, and a shield fitted.
    gc.lastBonusPlayTime = engine::DateTime(2026, 12, 24, 8, 0, 0);
    ASSERT_TRUE(gc.CheckDailyBonusTime());
    ASSERT_TRUE(gc.BonusFirstPlay);
    gc.SetMyCoin(60);
    gc.SetEquipShield(true);

    services().LoadGameData();
    ASSERT_NE(device().OpenDialog(), nullptr);
    device().Answer(0);
    ASSERT_TRUE(game->Run("seconds 8"));
    const auto dump = game->Dump();
    EXPECT_EQ(dump["status"], "Main");
    EXPECT_EQ(dump["coins"], 100);
    EXPECT_EQ(dump["shield"], false);
    EXPECT_EQ(dump["dailyBonus"]["available"], true);
    EXPECT_EQ(dump["dailyBonus"]["firstPlay"], false);
    EXPECT_TRUE(game->world().Find("UIController/UI_Main/grp_shield")) << "the offer is back";
}

TEST_F(Services, WithoutAVideoTheErrorDialogRunsTheFailureAndALaterRewardPaysNothing) {
    Start(nullptr, &videos);
    auto& ads = *AdMobManager::instance();
    int paid = 0;
    int failed = 0;
    // Loads are compared with this count, so any that the start-up asked for do not disturb the
    // check.
    const int loadsBefore = videos.loads;
    ads.ShowRewardBasedVideo([&] { ++paid; }, [&] { ++failed; });
    EXPECT_EQ(Dialog(), "|" + Locale(LocaleID::COMM_ERROR_ADS));
    EXPECT_EQ(videos.loads, loadsBefore + 1);  // a load is asked for at once
    EXPECT_EQ(failed, 0);                      // only when the player confirms
    device().Answer(0);
    EXPECT_EQ(failed, 1);
    // The failed attempt must not leave its reward callback waiting, or a reward event arriving
    // later would pay for a video that was not shown.
    videos.Send(engine::RewardedVideoNetwork::Event::Rewarded);
    EXPECT_EQ(paid, 0);
}

TEST_F(Services, AShownVideoPaysOnceAndItsCloseRaisesTheFlagAndLoadsTheNext) {
    Start(nullptr, &videos);
    auto& ads = *AdMobManager::instance();
    auto& gc = *pimoly::GameController::instance();
    int paid = 0;
    // With a video ready, the same call that opened an error dialog in the previous test goes
    // straight to the show.
    videos.loaded = true;
    ads.ShowRewardBasedVideo([&] { ++paid; }, nullptr);
    EXPECT_EQ(videos.shows, 1);
    EXPECT_EQ(Dialog(), "none");
    videos.Send(engine::RewardedVideoNetwork::Event::Rewarded);
    // A repeated reward event for the same showing must find no callback left, so paid stays at 1.
    videos.Send(engine::RewardedVideoNetwork::Event::Rewarded);
    EXPECT_EQ(paid, 1);
    // Lowered first, so that finding it raised below can be put down to the close event.
    gc.closeAdPopup = false;
    const int loads = videos.loads;
    videos.Send(engine::RewardedVideoNetwork::Event::Closed);
    EXPECT_TRUE(gc.closeAdPopup);
    EXPECT_EQ(videos.loads, loads + 1);
    // A loaded video is not asked for again.
    videos.loaded = true;
    ads.RequestRewardBasedVideo();
    EXPECT_EQ(videos.loads, loads + 1);
}

TEST_F(Services, AFailedContentRequestShowsOneDialogRunsItsFailureAndTheQueueGoesOn) {
    Start(nullptr, nullptr);
    auto& network = *NetworkManager::instance();
    network.server_url("https://127.0.0.1:1/cdn");  // nothing listens there
    std::vector<std::string> heard;
    network.SendToPacket(
        NetworkManager::RequestMethodType::GET, "a.json", std::nullopt,
        [&](const std::string&) { heard.push_back("a ok"); }, [&] { heard.push_back("a failed"); });
    // Sent while the first request is still unanswered, so it has to wait in the queue. The
    // different method and the body let the test cover both kinds of request.
    network.SendToPacket(
        NetworkManager::RequestMethodType::POST, "b.json", std::string("x=1"),
        [&](const std::string&) { heard.push_back("b ok"); }, [&] { heard.push_back("b failed"); });
    // Stops at the first callback, or after 20 frames, so the state is examined while the first
    // failure's dialog is still open.
    for (int i = 0; i < 20 && heard.empty(); ++i) ASSERT_TRUE(game->Run("frames 1"));
    // Exactly one entry: the failure callback runs without waiting for the dialog to be answered,
    // unlike the rewarded video's, and the second request has not finished yet.
    EXPECT_EQ(heard, std::vector<std::string>{"a failed"});
    EXPECT_EQ(Dialog(), Locale(LocaleID::COMM_SORRY) + "|" + Locale(LocaleID::COMM_ERROR));
    EXPECT_FALSE(LoadingShown());
    device().Answer(0);
    // With the dialog answered, the queue moves on to the second request, which fails in the same
    // way.
    for (int i = 0; i < 20 && heard.size() < 2; ++i) ASSERT_TRUE(game->Run("frames 1"));
    EXPECT_EQ(heard, (std::vector<std::string>{"a failed", "b failed"}));
    // A failure must release the in-flight mark and take its request off the queue, or later
    // requests would wait behind it.
    EXPECT_FALSE(network.requestInFlight());
    EXPECT_EQ(network.pendingRequests(), 0u);
}

}  // namespace
