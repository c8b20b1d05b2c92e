// The application controller's rules: daily bonus timing, records, purchases, language, touches.
#include <gtest/gtest.h>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/automation/DumpRecord.h"
#include "runner/PlayerController.h"
#include "services/AchivementManager.h"
#include "services/FirebaseManager.h"
#include "support/HeadlessGame.h"

namespace {

using pimoly::GameController;
using Skin = pimoly::EnumExpression::PlayerSkinType;

// The parse result is dereferenced without a check, so the text must be a valid ISO date and time.
engine::DateTime At(const char* iso) {
    return *engine::DateTime::ParseIso(iso);
}

// Builds start options whose clock begins at the given time, so time rules do not depend on the
// machine's date. A null lang leaves the language option at its default instead of passing on a
// null string.
engine::AppOptions WithClock(const char* iso, const char* lang = nullptr) {
    engine::AppOptions options;
    options.clock = At(iso);
    if (lang) options.language = engine::LocaleTagForLanguageOption(lang);
    return options;
}

TEST(GameControllerStart, FirstStartGivesTheDefaultsAndAnAvailableDailyBonus) {
    testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
    ASSERT_TRUE(game.ok());
    game.Run("frames 2");
    auto& gc = *GameController::instance();
    EXPECT_EQ(gc.GetMyCoin(), 0);
    EXPECT_EQ(gc.curSkinType, Skin::Normal);
    // The skin every player starts with is counted, so a player who has bought nothing has one.
    EXPECT_EQ(gc.GetPurchaseSkinCount(), 1);
    EXPECT_TRUE(gc.BonusFirstPlay);
    // With nothing played yet, the last bonus is placed exactly one day before the start: the 22nd
    // at 10:00 gives the 21st at 10:00. The ordinary time check then finds the bonus available at
    // once.
    EXPECT_EQ(gc.lastBonusPlayTime.ToIso(), "2026-12-21T10:00:00");
    EXPECT_TRUE(gc.CheckDailyBonusTime());
    EXPECT_EQ(game.world().screen().height(), 640);
    EXPECT_EQ(game.world().screen().width(), 1136);
}

// Each option goes through the locale tag lookup and then the controller's own choice, so both
// steps are covered. CHS is the odd case: it ends up as English, not as the other Chinese text.
TEST(GameControllerStart, DeviceLanguageChoosesTheTextLanguage) {
    struct Case {
        const char* option;
        pimoly::EnumExpression::LanguageType expected;
    };
    using L = pimoly::EnumExpression::LanguageType;
    for (const Case& c :
         {Case{"EN", L::EN}, Case{"KO", L::KO}, Case{"JA", L::JA}, Case{"CHT", L::CHT}, Case{"CHS", L::EN}}) {
        testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00", c.option), "game");
        ASSERT_TRUE(game.ok());
        EXPECT_EQ(GameController::instance()->myLanguageType, c.expected) << c.option;
    }
}

// Two separate conditions open the bonus: four hours since the last one, or a new calendar day.
// Only the new day also marks a first play. From 23:30 to 00:00 just 30 minutes pass, yet both
// results are true, while 10:00 to 14:00 on one day gives the bonus without the first-play mark.
TEST(GameControllerRules, DailyBonusAcrossTheFourHourBoundaryMidnightAndAClockSetBack) {
    struct Case {
        const char* lastRun;
        const char* now;
        bool available;
        bool firstPlay;
    };
    const Case cases[] = {
        {"2026-12-22T10:00:00", "2026-12-22T13:59:00", false, false},  // 3 h 59 min, same day
        {"2026-12-22T10:00:00", "2026-12-22T14:00:00", true, false},   // 4 h
        {"2026-12-22T23:30:00", "2026-12-23T00:00:00", true, true},    // a new calendar day
        {"2026-12-20T10:00:00", "2026-12-22T09:00:00", true, true},    // more than a day
        {"2026-12-22T10:00:00", "2026-12-22T09:00:00", false, false},  // clock set back
        {"2026-12-22T10:00:00", "2026-12-22T10:00:00", false, false},  // not earlier than now
    };
    for (const Case& c : cases) {
        testsupport::HeadlessGame game(WithClock(c.now), "game");
        ASSERT_TRUE(game.ok());
        auto& gc = *GameController::instance();
        gc.lastBonusPlayTime = At(c.lastRun);
        // Cleared beforehand because the check itself raises this flag; a true value left from the
        // start would hide a case that fails to set it.
        gc.BonusFirstPlay = false;
        EXPECT_EQ(gc.CheckDailyBonusTime(), c.available) << c.lastRun << " → " << c.now;
        EXPECT_EQ(gc.BonusFirstPlay, c.firstPlay) << c.lastRun << " → " << c.now;
    }
}

// Only the whole parts are compared, cut off and not rounded. 1234.9 against 1234.2 is 1234
// against 1234 and no record, although rounding would make it 1235; 1235.1 against 1234.9 is a
// record with a gain of only 0.2.
TEST(GameControllerRules, ANewRecordNeedsABetterWholeNumber) {
    struct Case {
        double best;
        double score;
        bool record;
    };
    for (const Case& c : {Case{1234.2, 1234.9, false}, Case{1234.9, 1235.1, true}, Case{0.0, 0.5, false},
                          Case{100.0, 99.0, false}, Case{0.0, 1.0, true}}) {
        testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
        ASSERT_TRUE(game.ok());
        auto& gc = *GameController::instance();
        auto& run = *pimoly::IngameManager::instance();
        gc.SetBestScore(c.best);
        run.m_curScore = pimoly::SafeDouble(c.score);
        // The block the run ended on is stored together with a new best score. Without a record
        // the stored index keeps its starting 0, so 77 shows that both were written.
        run.SetDeadBlockID(77);
        // The check also stores the new best, so the values below must be read after it.
        EXPECT_EQ(gc.CheckRecordBestScore(), c.record) << c.best << " vs " << c.score;
        // Masked values read back within float noise.
        EXPECT_NEAR(gc.bestScore(), c.record ? c.score : c.best, 1e-6);
        EXPECT_EQ(gc.bestblockIndex(), c.record ? 77 : 0);
    }
}

TEST(GameControllerRules, SkinsCostExactly1500AndTheShieldFifty) {
    testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
    ASSERT_TRUE(game.ok());
    auto& gc = *GameController::instance();
    // One coin short: the purchase is refused and the balance stays whole.
    gc.SetMyCoin(1499);
    EXPECT_FALSE(gc.PurchaseSkin(Skin::Dino));
    EXPECT_EQ(gc.GetMyCoin(), 1499);
    gc.SetMyCoin(1500);
    EXPECT_TRUE(gc.PurchaseSkin(Skin::Dino));
    EXPECT_EQ(gc.GetMyCoin(), 0);
    EXPECT_TRUE(*gc.purchaseInfo->Find("dino"));
    EXPECT_EQ(gc.GetPurchaseSkinCount(), 2);
    // The complete event list is compared, so this also proves that the refused attempt above
    // logged nothing.
    EXPECT_EQ(game.Dump()["analytics"],
              (nlohmann::json{{{"name", "PM_SCENE_SHOP"}, {"button_click", "shop_dino_buy"}}}));

    gc.SetMyCoin(50);
    gc.SetEquipShield(true);
    EXPECT_EQ(gc.GetMyCoin(), 0);
    EXPECT_TRUE(gc.isEquipShield);
    gc.SetEquipShield(false);
    EXPECT_EQ(gc.GetMyCoin(), 0) << "taking the shield off refunds nothing";
}

TEST(GameControllerRules, AThousandCoinsReportTheRichAchievement) {
    testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
    ASSERT_TRUE(game.ok());
    auto& gc = *GameController::instance();
    // 998 plus 1 is 999, still below the threshold; the next coin makes exactly 1000 and reports.
    gc.SetMyCoin(998);
    gc.AddMyCoin(1);
    EXPECT_EQ(game.Dump()["reports"], nlohmann::json::array());
    gc.AddMyCoin(1);
    EXPECT_EQ(game.Dump()["reports"], (nlohmann::json{"rich_rich:100"}));
}

// Past a thousand coins every coin reports the achievement again. A headless run's dump gets every report
// and event since the previous dump; a session that no dump reads keeps only the latest ones.
TEST(GameControllerRules, ReportsAndEventsAreKeptWholeOnlyWhereADumpReadsThem) {
    testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
    ASSERT_TRUE(game.ok());
    auto& gc = *GameController::instance();
    auto& analytics = *pimoly::FirebaseManager::instance();
    auto& automation = game.app().automation();
    EXPECT_TRUE(automation.keepsRecords()) << "a headless run's dumps read them";
    using Firebase = pimoly::FirebaseManager;
    const size_t limit = engine::DumpRecord<int>::kUnreadLimit;
    // Well past the limit, so a session that trims must drop records: a limit of 10 would give 31
    // made and 10 kept.
    const size_t made = 3 * limit + 1;
    struct Case {
        const char* session;
        bool dumped;
        size_t kept;
    };
    const Case cases[] = {{"headless", true, made}, {"a window without dumps", false, limit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        automation.SetKeepsRecords(c.dumped);
        gc.SetMyCoin(1000);
        // Empties both lists, so records from the setup or the previous case do not count towards
        // this one.
        game.Dump();
        // Runs one time fewer than made; the different report and event after the loop complete
        // the count. Finding those two at the back shows that trimming drops the oldest records,
        // not the newest.
        for (size_t i = 0; i + 1 < made; ++i) {
            gc.AddMyCoin(1);
            analytics.AnalyticsAddEvent(Firebase::SceneViewType::HOME, Firebase::EventType::home_bt_shop);
        }
        pimoly::AchivementManager::instance()->ReportProgressAchivement(
            pimoly::EnumExpression::AchivementType::sprinter, 100.0);
        analytics.AnalyticsAddEvent(Firebase::SceneViewType::HOME, Firebase::EventType::home_bt_settings);
        // Held in a variable because reading takes the records: a second dump for the analytics
        // checks would find them gone.
        const auto dump = game.Dump();
        ASSERT_EQ(dump["reports"].size(), c.kept);
        EXPECT_EQ(dump["reports"].back(), "sprinter:100");
        ASSERT_EQ(dump["analytics"].size(), c.kept);
        EXPECT_EQ(dump["analytics"].back()["button_click"], "home_bt_settings");
        EXPECT_EQ(game.Dump()["reports"], nlohmann::json::array()) << "taken by the dump";
    }
}

TEST(GameControllerTouch, APressReachesTheRunnerUnlessItIsOverTheUi) {
    testsupport::HeadlessGame game(WithClock("2026-12-22T10:00:00"), "game");
    ASSERT_TRUE(game.ok());
    game.Run("frames 2");  // past the controller's first frame, which shows the logo
    auto& gc = *GameController::instance();
    // In a run no screen covers the world (the main menu's start button covers it all).
    gc.SetStatus(GameController::GameStatus::Ingame, false);
    auto* runner = gc.m_Player.get();
    ASSERT_NE(runner, nullptr);
    // Touches are compared with this starting count, so presses counted earlier do not matter.
    const int before = runner->touches;
    game.Run("tap");
    // The space key counts as a press just like the tap, which makes two.
    game.Run("key space");
    EXPECT_EQ(runner->touches, before + 2);
    // A UI element covering the left half of the screen.
    game.world().input().SetPointerOverUiHook([](engine::Vector2 p) { return p.x < 300; });
    // x is 100, below the hook's 300, so this press belongs to the UI; the one at 600 passes
    // through.
    game.Run("pointer 100 300");
    EXPECT_EQ(runner->touches, before + 2) << "a press on a UI element does not make the runner jump";
    game.Run("pointer 600 300");
    EXPECT_EQ(runner->touches, before + 3);
    gc.SetStatus(GameController::GameStatus::Result, false);
    game.Run("tap");
    EXPECT_EQ(runner->touches, before + 3) << "no touches reach the runner on the result screen";
    game.world().input().SetPointerOverUiHook(nullptr);
}

}  // namespace
