// Progress at the top of its range: the purse, the counters and the best score stop there, and the game
// goes on playing and saving.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <unistd.h>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "persistence/CryptoManager.h"
#include "persistence/SaveData.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/DateTime.h"
#include "support/HeadlessGame.h"

namespace {

using Json = nlohmann::json;
using pimoly::GameController;
using pimoly::SaveData;
using pimoly::SaveLoad;
using Skin = pimoly::EnumExpression::PlayerSkinType;

// 2147483647; one more would overflow a signed 32-bit integer, which is undefined in C++, so the
// sums have to stop before it.
constexpr int32_t kTop = std::numeric_limits<int32_t>::max();

engine::AppOptions AtNoon() {
    engine::AppOptions options;
    options.seed = 1;
    options.clock = *engine::DateTime::ParseIso("2026-12-22T12:00:00");
    return options;
}

TEST(PurseBounds, ThePurseStaysBetweenZeroAndItsTop) {
    struct Case {
        const char* label;
        int32_t purse;
        void (*act)(GameController&);
        int32_t expected;
    };
    // Both ends clamp: kTop - 3 plus 10 would pass the top by seven and stops at it, and 3 minus 5
    // gives 0. The two purchases differ on a short purse: a skin at 1499 is refused and costs
    // nothing, while the shield takes the 20 coins that are there and leaves 0, not -30.
    const Case cases[] = {
        {"a coin into a full purse", kTop, [](GameController& gc) { gc.AddMyCoin(1); }, kTop},
        {"a reward past the top", kTop - 3, [](GameController& gc) { gc.AddMyCoin(10); }, kTop},
        {"the largest reward into a full purse", kTop, [](GameController& gc) { gc.AddMyCoin(kTop); }, kTop},
        {"more taken than there is", 3, [](GameController& gc) { gc.AddMyCoin(-5); }, 0},
        {"a skin bought from a full purse", kTop, [](GameController& gc) { gc.PurchaseSkin(Skin::Dino); },
         kTop - 1500},
        {"a skin refused to a short purse", 1499, [](GameController& gc) { gc.PurchaseSkin(Skin::Dino); },
         1499},
        {"a shield on a short purse", 20, [](GameController& gc) { gc.SetEquipShield(true); }, 0},
        {"a negative purse set", 0, [](GameController& gc) { gc.SetMyCoin(-7); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::HeadlessGame game(AtNoon(), "game");
        ASSERT_TRUE(game.ok());
        auto& gc = *GameController::instance();
        gc.SetMyCoin(c.purse);
        c.act(gc);
        EXPECT_EQ(gc.GetMyCoin(), c.expected);
        SaveLoad::Save(false);
        EXPECT_EQ(SaveLoad::data().curGold, c.expected) << "saved as the game holds it";
    }
}

TEST(BestScoreBounds, AScorePastTheTopIsARecordOnceAndTheHudShowsIt) {
    testsupport::HeadlessGame game(AtNoon(), "game");
    ASSERT_TRUE(game.ok());
    auto& gc = *GameController::instance();
    auto& run = *pimoly::IngameManager::instance();
    const double top = pimoly::SaveFields::bestScore.max;
    // Far past what the best score can hold. It is cut to the top before being compared as well as
    // stored; a raw 1e300 would beat the stored top on the second call too.
    run.m_curScore = pimoly::SafeDouble(1e300);
    EXPECT_TRUE(gc.CheckRecordBestScore());
    EXPECT_NEAR(gc.bestScore(), top, 1e-6);
    EXPECT_FALSE(gc.CheckRecordBestScore()) << "the top is reached once";
    SaveLoad::Save(false);
    EXPECT_NEAR(SaveLoad::data().bestScore, top, 1e-6);
}

// A save file at the tops of the purse, the play count and the continue count; the runs then play on it.
class TopsOfTheRange : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, and the folder is emptied first in case an
        // earlier process with the same id left files.
        folder_ = std::filesystem::temp_directory_path() / ("pimoly-tops-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        SaveData record;
        record.curGold = kTop;
        record.bestScore = pimoly::SaveFields::bestScore.max;
        record.playCount = kTop;
        record.continuePlayCount = kTop;
        record.purchaseInfo = SaveData::DefaultPurchaseInfo();
        // The game reads this file while it starts, so the record is encrypted with the game's own
        // CryptoManager and is on disk before the game is created below.
        const auto bytes = pimoly::CryptoManager::instance().EncryptStringToBytes(record.ToJson()).value();
        engine::AppOptions options = AtNoon();
        options.dataDir = folder_.string();
        {
            const std::string path = folder_.string() + "/savedGames_En.gd";
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        game = std::make_unique<testsupport::HeadlessGame>(options);
        ASSERT_TRUE(game->ok()) << game->error();
    }
    void TearDown() override {
        // The game goes first, while its folder still exists.
        game.reset();
        std::filesystem::remove_all(folder_);
    }

    Json Do(const std::string& line) {
        EXPECT_TRUE(game->Run(line)) << line << ": " << game->lastError();
        game->TakeOutput();
        return game->Dump();
    }
    Json Until(const std::function<bool(const Json&)>& done, double seconds, const char* what) {
        Json dump = game->Dump();
        // Seconds are counted as 60 frames each, so 5.0 allows 300 steps. The condition is tested
        // before each step: one that already holds costs no frame, and a timeout is reported but
        // the last dump is still returned.
        for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(dump); ++i) dump = Do("frames 1");
        EXPECT_TRUE(done(dump)) << "no " << what << " after " << seconds << " s";
        return dump;
    }
    static bool Offered(const Json& d) {
        for (const auto& p : d["popups"])
            if (p == "popup_continue") return true;
        return false;
    }

    std::filesystem::path folder_;
    std::unique_ptr<testsupport::HeadlessGame> game;
};

TEST_F(TopsOfTheRange, CoinsAContinueAndAResultAtTheTopKeepTheGamePlayingAndSaving) {
    Until([](const Json& d) { return d["status"] == "Logo"; }, 5.0, "logo");
    Until([](const Json& d) { return d["status"] == "Main"; }, 10.0, "main menu");
    // The start button is ignored until its prompt shows, so the click has to wait.
    Do("seconds 2.5");
    Json dump = Do("click UIController/UI_Main/btn_start");
    Do("autopilot on");
    const auto& run = *pimoly::IngameManager::instance();
    for (int i = 0; i < 120 && run.getGoldCoin < 3; ++i) dump = Do("seconds 0.5");
    ASSERT_EQ(dump["status"], "Ingame");
    ASSERT_GE(run.getGoldCoin, 3) << "the run collected coins";
    // The run counted its coins, but the full purse takes none of them.
    EXPECT_EQ(dump["coins"], kTop);
    EXPECT_EQ(dump["labels"]["coins"], "2147483647");
    EXPECT_EQ(dump["labels"]["best"], "21,474,836.47 M");

    // A continue paid with coins, counted at the top.
    Do("autopilot off");
    // With the autopilot off nothing makes the runner jump, so it fails and the offer comes up.
    Until(Offered, 60.0, "continue offer");
    Do("seconds 0.5");
    dump = Do("click UIController/UI_Ingame/obj_Popup/popup_continue/grp_button/btn_coin");
    // The price is really taken from the purse, 2147483547 remaining, while the counter has no
    // room to rise.
    EXPECT_EQ(dump["coins"], kTop - 100);
    EXPECT_EQ(SaveLoad::data().continuePlayCount, kTop);

    // The result counts the play at the top and saves.
    Until([](const Json& d) { return d["status"] == "Result"; }, 60.0, "result");
    Do("seconds 3");
    // Read from the game and not worked out, since the rest of the run and the result may have
    // changed the purse.
    const int32_t coins = GameController::instance()->GetMyCoin();
    EXPECT_EQ(SaveLoad::data().playCount, kTop);
    // Loading replaces the record in memory with the file's, so the checks below are about what
    // was written and not what was held.
    ASSERT_TRUE(SaveLoad::Load());
    EXPECT_EQ(SaveLoad::data().playCount, kTop);
    EXPECT_EQ(SaveLoad::data().continuePlayCount, kTop);
    EXPECT_EQ(SaveLoad::data().curGold, coins);
    EXPECT_NEAR(SaveLoad::data().bestScore, pimoly::SaveFields::bestScore.max, 1e-6);
}

}  // namespace
