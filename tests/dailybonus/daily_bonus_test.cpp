// The daily bonus run through the real game: its phases and notices, the countdown and the warning, the
// coins it pays, the save and the next availability, the paid run, the screen when it is hidden, and the
// kept parts of the application over round trips between the scenes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "game/GameSession.h"
#include "game/SceneLoadManager.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveLoad.h"
#include "platform/DateTime.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/AtlasManager.h"
#include "resources/LocaleManager.h"
#include "screens/UI_DailyBonus.h"
#include "screens/UI_Main.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedVideos.h"
#include "ui/UIController.h"
#include "world/ImageAnimation.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;
using Json = nlohmann::json;
using pimoly::GameController;

constexpr const char* kBonusButton = "UIController/UI_Main/obj_grp_bonus/grp_mirncontents/btn_dailybonus";
constexpr const char* kScreen = "UIController/UI_DailyBonus";

// A value that is missing, null or not a string comes back as the word "null", so fields can be
// compared as text even while their part of the game is absent. A number in the dump gives "null"
// too.
std::string Text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("null");
}

// One frame of a bonus run as the automation interface and the screen show it.
struct Frame {
    std::string scene;
    std::string phase;
    std::string time;
    bool startShown = false;
    bool endShown = false;
    bool warningShown = false;
    std::string runner;
    std::string mapMode;
    std::string purseLabel;
    int coins = 0;
    // How many GETCOIN sounds the frame's dump lists. It counts the coins touched without looking
    // at the purse, so the two can be checked against each other.
    int coinSounds = 0;
    std::vector<std::string> sounds;  // started in this frame
};

// Each test boots a game with Start, then drives it with command lines and reads the result from
// the dump or straight from the game's objects.
class DailyBonus : public ::testing::Test {
  protected:
    void TearDown() override {
        // The game goes first, while the video network it may be using is still installed.
        // Clearing the service afterwards keeps the address of this fixture's `videos` from
        // outliving the fixture.
        game.reset();
        engine::Services::InstallRewardedVideo(nullptr);
    }

    void Start(DateTime clock = DateTime(2026, 12, 25, 10, 0, 0)) {
        engine::AppOptions options;
        options.clock = clock;
        game = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game->ok()) << game->error();
        // Polls in steps of five frames for at most 2000 frames, about 33 seconds at 60 frames a
        // second, so a boot that gets stuck fails the check below instead of hanging.
        for (int i = 0; i < 400 && Status() != "Main"; ++i) Run("frames 5");
        ASSERT_EQ(Status(), "Main");
        Run("seconds 2");  // the menu settles: the start prompt, the button's place
    }

    void Run(const std::string& line) { ASSERT_TRUE(game->Run(line)) << game->lastError(); }
    std::string Status() { return Text(game->Dump()["status"]); }
    GameController& gc() { return *GameController::instance(); }
    engine::GameObject* Find(const std::string& path) { return game->world().FindIncludingInactive(path); }
    // False both for an object that does not exist and for one hidden by itself or by a parent.
    // The bonus screen's parts can therefore be asked about on the menu too, before their screen
    // is there.
    bool Shown(const std::string& path) {
        auto* object = Find(path);
        return object && object->activeInHierarchy();
    }
    void ClickBonus() {
        // Run succeeding means that the line was accepted. Whether the click reached the button is
        // told in the output, which is why the text is searched as well.
        Run(std::string("click ") + kBonusButton);
        ASSERT_EQ(game->TakeOutput().find("not pressed"), std::string::npos);
    }

    // Plays frame by frame from a click on the bonus button until the main menu is back, tapping every
    // `tapEvery` frames of the run (0: never) so that Mirn jumps into the coins.
    std::vector<Frame> PlayBonusRun(int tapEvery) {
        std::vector<Frame> frames;
        ClickBonus();
        // The loop begins in the scene "game", which is also where it has to end. Without this
        // flag it would stop at the first frame, before the bonus scene had loaded.
        bool left = false;
        // 2400 frames are 40 seconds. The phases need about 780 of them (60 ready, 600 in the run,
        // 120 or more at the end), and the rest is room for loading and fading.
        for (int i = 0; i < 2400; ++i) {
            // The choice rests on the phase of the frame before, and `i` counts from the click,
            // not from the start of the run. A tap takes the place of the single-frame step, so it
            // must advance one frame as well, or the 600 frames expected of a run would not come
            // out.
            if (tapEvery > 0 && !frames.empty() && frames.back().phase == "ingame" && i % tapEvery == 0) {
                EXPECT_TRUE(game->Run("tap")) << game->lastError();
            } else {
                EXPECT_TRUE(game->Run("frames 1"));
            }
            const Json dump = game->Dump();
            Frame f;
            f.scene = Text(dump["scene"]);
            f.phase = Text(dump["dailyBonus"]["phase"]);
            // The label is absent outside the bonus screen. The default turns that into a null
            // value, which Text makes "null", instead of an exception.
            f.time = Text(dump["labels"].value("dailyRunTime", Json()));
            f.startShown = Shown(std::string(kScreen) + "/ui_img_start");
            f.endShown = Shown(std::string(kScreen) + "/ui_img_end");
            f.warningShown = Shown(std::string(kScreen) + "/grp_time/obj_warning");
            f.runner = Text(dump["runner"]["character"]);
            f.mapMode = Text(dump["map"]["mode"]);
            f.purseLabel = Text(dump["labels"].value("dailyRunCoins", Json()));
            f.coins = dump["coins"].get<int>();
            for (const auto& sound : dump["sounds"]) {
                f.coinSounds += sound == "GETCOIN" ? 1 : 0;
                f.sounds.push_back(Text(sound));
            }
            frames.push_back(f);
            // The frame is stored before the test for the way back, so the last entry is the first
            // frame in the scene "game" after the run.
            left = left || f.scene == "dailyBonus";
            if (left && f.scene == "game") break;
        }
        EXPECT_TRUE(left) << "the bonus run's scene never loaded";
        EXPECT_EQ(frames.empty() ? "" : frames.back().scene, "game") << "the run never came back";
        return frames;
    }

    static int Count(const std::vector<Frame>& frames, bool (*pick)(const Frame&)) {
        int n = 0;
        for (const auto& f : frames) n += pick(f) ? 1 : 0;
        return n;
    }

    // Reads the save file from disk and decrypts it, so a test sees what was really written and
    // not what the game holds in memory. Empty when the text cannot be decrypted.
    std::optional<pimoly::SaveData> SavedRecord() {
        std::ifstream file(pimoly::SaveLoad::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        auto text = pimoly::CryptoManager::instance().DecryptStringFromBytes(bytes);
        if (!text) return std::nullopt;
        return pimoly::SaveData::FromJson(*text);
    }

    // Declared before `game`, so it is destroyed after it: a game can still hold the installed
    // network while it shuts down.
    testsupport::ScriptedVideos videos;
    std::unique_ptr<testsupport::HeadlessGame> game;
};

TEST_F(DailyBonus, AFreeRunPlaysItsPhasesPaysEveryCoinAndSavesTheNewStamp) {
    Start();
    const int coinsBefore = gc().GetMyCoin();
    // Taken before the click, so it is the lower bound for the stamp of the run. The upper bound
    // checked below is one second later.
    const DateTime clicked = game->world().clock().Now();
    const auto frames = PlayBonusRun(20);

    // The phases in order, each for its length of scaled time at 60 frames a second.
    std::vector<std::string> order;
    std::map<std::string, int> length;
    for (const auto& f : frames) {
        // Frames without a bonus manager are left out. The rest collapse into one entry per
        // change, so none, none, ready, ready gives none, ready. The lengths are summed by name,
        // so both stretches of "none" share one count.
        if (f.phase == "null") continue;
        if (order.empty() || order.back() != f.phase) order.push_back(f.phase);
        ++length[f.phase];
    }
    // "none" from the scene's building until its first frame, and again once the way back has begun.
    EXPECT_EQ(order, (std::vector<std::string>{"none", "ready", "ingame", "end", "none"}));
    EXPECT_EQ(length["ready"], 60);
    EXPECT_EQ(length["ingame"], 600);
    EXPECT_GE(length["end"], 120) << "two seconds, then the fade";

    // The notices: Start during the first second only, End from the end of the run to the way back.
    for (const auto& f : frames) {
        EXPECT_EQ(f.startShown, f.phase == "ready") << f.phase;
        EXPECT_EQ(f.endShown, f.phase == "end") << f.phase;
    }

    // The countdown: 10 … 1 for a whole second each, 0 in the frame the run ends; the warning from 3.
    std::map<std::string, int> shownFor;
    bool warned = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.phase == "ingame") ++shownFor[f.time];
        // The frame in which the run turns into the end is compared with the one before it: 1 must
        // be followed directly by 0. The expected order puts other phases ahead of the end, so `i
        // - 1` is in range here.
        if (f.phase == "end" && frames[i - 1].phase == "ingame") {
            EXPECT_EQ(f.time, "0");
            EXPECT_EQ(frames[i - 1].time, "1");
        }
        if (f.phase == "ingame" || f.phase == "end") {
            // Once set, the flag stays set through 2, 1 and 0. It is updated before the
            // comparison, so the very frame that first shows 3 must already have its warning.
            warned = warned || f.time == "3";
            EXPECT_EQ(f.warningShown, warned) << "at " << f.time;
        }
    }
    // Ten numbers of 60 frames make up the 600 frames of the run, which leaves none for 0 while
    // the phase is still "ingame".
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(shownFor[std::to_string(s)], 60) << s;

    // Mirn runs the bonus map, and the screen's purse is the purse.
    for (const auto& f : frames) {
        if (f.phase != "ingame") continue;
        EXPECT_EQ(f.runner, "Mirn");
        EXPECT_EQ(f.mapMode, "mirnBonus");
        EXPECT_EQ(f.purseLabel, std::to_string(f.coins));
    }

    // Every coin touched, and nothing else, went into the purse.
    int coinSounds = 0;
    for (const auto& f : frames) coinSounds += f.coinSounds;
    EXPECT_GT(coinSounds, 0) << "the taps reach the coins";
    // One coin sound stands for one coin: 12 sounds must raise the purse by exactly 12. A coin
    // paid silently, or paid twice, would break the equality.
    EXPECT_EQ(gc().GetMyCoin(), coinsBefore + coinSounds);

    // Back on the menu, saved, the button counting down the four hours from the stamp.
    Run("frames 30");
    const Json dump = game->Dump();
    EXPECT_EQ(Text(dump["status"]), "Main");
    // The way back from the end of the run enters the menu once: the rolling sound starts once, under the
    // lobby music.
    std::vector<std::string> wayBack;
    bool ended = false;
    for (const auto& f : frames) {
        ended = ended || f.phase == "end";
        // Sounds are gathered from the first end frame on, and those of the later dump are
        // appended. Comparing the whole list catches a second "ROLL" as well as any other sound.
        if (ended) wayBack.insert(wayBack.end(), f.sounds.begin(), f.sounds.end());
    }
    for (const auto& sound : dump["sounds"]) wayBack.push_back(Text(sound));
    EXPECT_EQ(wayBack, std::vector<std::string>{"ROLL"});
    EXPECT_EQ(Text(dump["music"]), "LOBBY_BGM");
    EXPECT_EQ(dump["screens"], Json::array({"UI_Main"}));
    const DateTime stamp = gc().lastBonusPlayTime;
    EXPECT_GE(stamp, clicked);
    EXPECT_LE(stamp, clicked.AddSeconds(1.0));
    const auto record = SavedRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->lastDailyBonus, stamp.ToFileTimeUtc());
    EXPECT_EQ(record->curGold, gc().GetMyCoin());
    // No frame has run since the dump, so the clock still shows the moment the label was read.
    // With a stamp of 10:00:00 and a clock at 10:00:20, 3 hours, 59 minutes and 40 seconds are
    // left.
    const TimeSpan left = stamp.AddHours(4.0) - game->world().clock().Now();
    EXPECT_EQ(Text(dump["labels"]["dailyBonusTime"]), pimoly::FormatBonusCountdown(left));
    EXPECT_EQ(Text(dump["dailyBonus"]["phase"]), "null") << "the bonus run's manager is gone with its scene";
}

TEST_F(DailyBonus, TheNextRunIsFourHoursAfterTheStartOrFreeOnTheNextCalendarDay) {
    struct Check {
        // Ignored when `at` holds a time, which is why those rows carry 0.0 here.
        double afterStamp;  // seconds after the stamp, unless a time is given
        std::optional<DateTime> at;
        bool available;
        bool firstPlay;
    };
    struct Case {
        const char* label;
        DateTime start;
        std::vector<Check> checks;
    };
    // The first case tests both sides of the four hours: for a stamp at 10:00:00, 13:59:59 is too
    // early and 14:00:01 is not, though that run is no first play. Midnight makes it one. In the
    // second case midnight comes about an hour after the stamp, so the new day alone must be
    // enough. The times of a case ascend, so its clock moves forward.
    const Case cases[] = {
        {"a morning run without a coin",
         DateTime(2026, 12, 25, 10, 0, 0),
         {{60.0, {}, false, false},
          {4 * 3600.0 - 1.0, {}, false, false},
          {4 * 3600.0 + 1.0, {}, true, false},
          {0.0, DateTime(2026, 12, 26, 0, 0, 0), true, true}}},
        {"a run at 23:00",
         DateTime(2026, 12, 25, 23, 0, 0),
         {{0.0, DateTime(2026, 12, 26, 0, 0, 0), true, true}}},
    };
    for (const auto& c : cases) {
        Start(c.start);
        const int coinsBefore = gc().GetMyCoin();
        PlayBonusRun(0);
        EXPECT_EQ(gc().GetMyCoin(), coinsBefore) << c.label << ": no coin touched, none paid";
        const DateTime stamp = gc().lastBonusPlayTime;
        for (const auto& check : c.checks) {
            const DateTime when = check.at ? *check.at : stamp.AddSeconds(check.afterStamp);
            Run("clock " + when.ToIso());
            Run("frames 2");
            const Json state = game->Dump()["dailyBonus"];
            EXPECT_EQ(state["available"], check.available) << c.label << " at " << when.ToIso();
            EXPECT_EQ(state["firstPlay"], check.firstPlay) << c.label << " at " << when.ToIso();
        }
        // Assigning a new game in Start would build it while the old one still existed. Letting go
        // of the old one here keeps two games from sharing the singletons.
        game.reset();
    }
}

TEST_F(DailyBonus, ALaterRunOfTheSameDayStartsOnlyAfterAWholeVideo) {
    struct Case {
        const char* label;
        bool network;
        std::vector<engine::RewardedVideoNetwork::Event> events;
        bool runs;
    };
    using Event = engine::RewardedVideoNetwork::Event;
    const Case cases[] = {
        {"a video played to the end", true, {Event::Rewarded, Event::Closed}, true},
        {"a video closed early", true, {Event::Closed}, false},
        {"no video to show", false, {}, false},
    };
    for (const auto& c : cases) {
        // A fresh script for each case puts the count of shows and the loaded flag back to their
        // starting values. No game is alive at this point, and the network is installed before the
        // next one boots.
        videos = testsupport::ScriptedVideos();
        engine::Services::InstallRewardedVideo(c.network ? &videos : nullptr);
        Start();
        PlayBonusRun(0);
        // The run just played used up the day's first play. Four hours and five seconds later it
        // is still the same day, about 14:00, so the button is available again but at the price of
        // a video.
        Run("clock " + gc().lastBonusPlayTime.AddHours(4.0).AddSeconds(5.0).ToIso());
        Run("frames 2");
        ASSERT_EQ(game->Dump()["dailyBonus"]["available"], true) << c.label;
        videos.loaded = true;
        ClickBonus();
        Run("frames 2");
        EXPECT_EQ(videos.shows, c.network ? 1 : 0) << c.label;
        // Closing alone must not start the run; the reward has to have come before it. The case
        // without a network has no events to send.
        for (const auto event : c.events) videos.Send(event);
        Run("frames 60");
        const Json dump = game->Dump();
        EXPECT_EQ(Text(dump["scene"]), c.runs ? "dailyBonus" : "game") << c.label;
        if (!c.network) {
            const auto* dialog = engine::Services::device()->OpenDialog();
            ASSERT_NE(dialog, nullptr) << c.label;
            EXPECT_EQ(dialog->message,
                      pimoly::LocaleManager::instance()->GetLocale(pimoly::LocaleID::COMM_ERROR_ADS));
        }
        game.reset();
    }
}

TEST_F(DailyBonus, HidingTheScreenStopsTheCountdownAndShowingItAgainStartsAfresh) {
    Start();
    ClickBonus();
    // The number 2 comes after one second of ready and eight of countdown, 60 + 480 = 540 frames,
    // so 900 leave room for loading the scene.
    for (int i = 0; i < 900 && Text(game->Dump()["labels"].value("dailyRunTime", Json())) != "2"; ++i)
        Run("frames 1");
    auto* root = Find(kScreen);
    auto* screen = root->GetComponent<pimoly::UI_DailyBonus>();
    ASSERT_EQ(screen->txt_time->text(), "2");
    ASSERT_TRUE(screen->obj_warning->activeSelf());
    ASSERT_TRUE(screen->img_watch->enabled()) << "the stopwatch shakes with the warning";

    root->SetActive(false);
    // Longer than the second a number stays up, so a countdown still running behind the hidden
    // screen would have moved on from 2.
    Run("seconds 1.5");
    EXPECT_EQ(screen->txt_time->text(), "2") << "stopped with the screen";
    root->SetActive(true);
    // No frame runs between showing the screen and these checks, so the activation itself must put
    // back the number, the warning, the stopwatch and both notices.
    EXPECT_EQ(screen->txt_time->text(), "10");
    EXPECT_FALSE(screen->obj_warning->activeSelf());
    EXPECT_FALSE(screen->img_watch->enabled());
    EXPECT_FALSE(screen->ui_img_start->gameObject().activeSelf());
    EXPECT_FALSE(screen->ui_img_end->gameObject().activeSelf());
}

// Uses a bare world with the screen component alone, so nothing but the request and the stepped
// time can start the burst.
TEST(DailyBonusScreen, ACoinBurstPlaysHalfASecondLaterAndNeedsItsParticles) {
    for (const bool withParticles : {true, false}) {
        engine::World world;
        auto* root = world.CreateGameObject("UI_DailyBonus");
        auto* screen = root->AddComponent<pimoly::UI_DailyBonus>();
        engine::UiParticles* burst = nullptr;
        if (withParticles) {
            burst = world.CreateGameObject("obj_coinParticle", root)->AddComponent<engine::UiParticles>();
            burst->Stop();  // it started on being added
            screen->obj_coinParticle = burst;
        }
        // The method is found by this exact name, and the argument is the delay in seconds.
        root->SendMessage("PlayCoinPartice", 0.5f);
        // 29 frames are 0.483 seconds, just short of the delay. The two below make 0.517, just
        // past it, so the test does not depend on how thirty added sixtieths round.
        for (int i = 0; i < 29; ++i) world.Step(1.0 / 60.0);
        if (burst) {
            EXPECT_FALSE(burst->isPlaying());
        }
        for (int i = 0; i < 2; ++i) world.Step(1.0 / 60.0);
        // Without its particles the request does nothing at all.
        if (burst) {
            EXPECT_TRUE(burst->isPlaying());
        }
    }
}

TEST_F(DailyBonus, RoundTripsAndAReloadKeepOneOfEachKeptPartAndThePlayersProgress) {
    Start();
    gc().SetMyCoin(120);
    // The purse was changed from inside, so the shield button is set again before it is clicked.
    // The shield costs 50, which takes the 120 coins to the 70 expected below.
    Find("UIController/UI_Main")->GetComponent<pimoly::UI_Main>()->SetShieldButton();
    Run("frames 2");
    Run("click UIController/UI_Main/grp_shield/btn_shield");
    Run("seconds 1");
    ASSERT_TRUE(gc().isEquipShield);
    ASSERT_EQ(gc().GetMyCoin(), 70);
    const float runnerX = game->Dump()["runner"]["x"].get<float>();
    // This pointer is read again after each trip, so it relies on the menu's objects living
    // through the scene changes.
    const auto* bonus = Find("UIController/UI_Main/obj_grp_bonus")->GetComponent<engine::RectTransform>();
    const engine::Vector2 bonusAt = bonus->anchoredPosition;

    // Counts root objects by name and components by type, inactive ones included. Where a root and
    // its component have the same name, the suffix "component" keeps the two counts apart;
    // otherwise one healthy part would count as two.
    const auto countParts = [&] {
        std::map<std::string, int> n;
        for (auto* root : game->world().RootObjects()) {
            if (root->destroyed()) continue;
            ++n[root->name()];
            n["SceneLoadManager"] +=
                static_cast<int>(root->GetComponentsInChildren<pimoly::SceneLoadManager>(true).size());
            n["GameSession"] +=
                static_cast<int>(root->GetComponentsInChildren<pimoly::GameSession>(true).size());
            n["AtlasManager component"] +=
                static_cast<int>(root->GetComponentsInChildren<pimoly::AtlasManager>(true).size());
            n["UIController component"] +=
                static_cast<int>(root->GetComponentsInChildren<pimoly::UIController>(true).size());
            n["GameController component"] +=
                static_cast<int>(root->GetComponentsInChildren<GameController>(true).size());
        }
        return n;
    };
    const auto expectOneOfEach = [&](const std::string& when) {
        const auto n = countParts();
        for (const char* name : {"GameController", "UIController", "ManagerModules", "AtlasManager",
                                 "AdMobManager", "SceneLoadManager", "GameSession", "AtlasManager component",
                                 "UIController component", "GameController component"}) {
            // A part that is gone has no entry in the map and counts as 0, so a lost part fails
            // just like a doubled one.
            EXPECT_EQ(n.count(name) ? n.at(name) : 0, 1) << name << " " << when;
        }
    };

    for (int trip = 1; trip <= 3; ++trip) {
        if (trip > 1) {
            // The first trip uses the day's free play. Each later one needs a new day to be free
            // again, since no video network is installed in this test.
            Run("clock " + gc().lastBonusPlayTime.AddDays(1.0).ToIso());
            Run("frames 2");
        }
        PlayBonusRun(0);
        Run("seconds 1");
        const std::string when = "after round trip " + std::to_string(trip);
        expectOneOfEach(when);
        EXPECT_EQ(Status(), "Main") << when;
        EXPECT_TRUE(gc().isEquipShield) << when << ": the shield bought before is still on";
        // The trips are played without taps, so no coin is picked up and the purse must stay at
        // 70.
        EXPECT_EQ(gc().GetMyCoin(), 70) << when;
        EXPECT_FLOAT_EQ(game->Dump()["runner"]["x"].get<float>(), runnerX)
            << when << ": Tamo under the offer";
        // Compared with the place noted before the first trip, not with the trip before, so a
        // small shift on every return would add up and show.
        EXPECT_EQ(bonus->anchoredPosition.y, bonusAt.y) << when << ": the button above its spot";
    }

    // A cloud copy reloads the current scene the same way.
    pimoly::SceneLoadManager::instance()->LoadScene("game", nullptr);
    Run("seconds 1");
    expectOneOfEach("after a reload");
    EXPECT_EQ(Status(), "Main");
    EXPECT_EQ(gc().GetMyCoin(), 70);
}

}  // namespace
