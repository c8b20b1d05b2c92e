/*
 * Checks the game's save record at two levels: its JSON text, and the encrypted file that carries
 * progress from one start of the game to the next. The file tests set values on the controller or
 * on the shared SaveLoad::savedGame, call Save or shut the application down, and then decrypt the
 * file or start again to see what came back. SetData and SyncFromCloudData take encrypted bytes
 * instead and apply them to the running controller. Values must be set after StartGame and saved
 * before the next one, since only the file links two starts. Bad input and failed writes are
 * tested with stderr captured.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SaveFolder.h"
#include "core/OrderedTable.h"
#include "game/GameController.h"
#include "persistence/SaveData.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/DateTime.h"

namespace pimoly {
namespace {

namespace fs = std::filesystem;
using savetest::Encrypt;
using savetest::ReadBytes;
using savetest::ReadRecord;
using savetest::WriteBytes;
using Skin = EnumExpression::PlayerSkinType;

// Builds the expected ownership table by setting the entries one by one in the order given, so the
// order of the arguments becomes the order of the table.
OrderedTable<bool> Owned(std::initializer_list<std::pair<const char*, bool>> entries) {
    OrderedTable<bool> table;
    for (const auto& [name, owned] : entries) table.Set(name, owned);
    return table;
}

OrderedTable<int32_t> Rewards(std::initializer_list<std::pair<const char*, int32_t>> entries) {
    OrderedTable<int32_t> table;
    for (const auto& [name, state] : entries) table.Set(name, state);
    return table;
}

// The list a record falls back to when its own has fewer than four entries; only "normal" starts
// out owned.
std::vector<PurchaseInfo> DefaultSkins() {
    return {{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}};
}

// ---- The JSON text of the record ----

TEST(SaveDataJsonTest, WritesCompactTextWithKeysInFieldOrder) {
    // isSoundEffectPlay is left alone here, so the expected text also shows that a value still at
    // its construction default is written out.
    SaveData data;
    data.skinType = 2;
    data.isSoundBGMPlay = false;
    data.curGold = 1500;
    data.bestScore = 12345.5;
    data.bestIndex = 87;
    data.purchaseInfo = {{"normal", true}, {"fox", false}};
    data.lastDailyBonus = 134167968000000000;
    data.lastPlay = -5;
    data.playCount = 3;
    data.continuePlayCount = 1;
    data.continueDay = 9;
    data.rewardInfos = {{"blimsu", 2}};
    // The whole text is compared, so renaming a key, moving a field or adding a space fails here.
    // The adjacent raw strings join into one line.
    EXPECT_EQ(
        data.ToJson(),
        R"({"skinType":2,"isSoundBGMPlay":false,"isSoundEffectPlay":true,"curGold":1500,"bestScore":12345.5,)"
        R"("bestIndex":87,"purchaseInfo":[{"name":"normal","isPurchase":true},{"name":"fox","isPurchase":false}],)"
        R"("lastDailyBonus":134167968000000000,"lastPlay":-5,"playCount":3,"continuePlayCount":1,)"
        R"("continueDay":9,"rewardInfos":[{"name":"blimsu","isRewardState":2}]})");

    // Absent lists are written as empty arrays: every key is always present.
    EXPECT_EQ(SaveData().ToJson(),
              R"({"skinType":0,"isSoundBGMPlay":true,"isSoundEffectPlay":true,"curGold":0,"bestScore":0.0,)"
              R"("bestIndex":0,"purchaseInfo":[],"lastDailyBonus":0,"lastPlay":0,"playCount":0,)"
              R"("continuePlayCount":0,"continueDay":0,"rewardInfos":[]})");
}

TEST(SaveDataJsonTest, EveryFieldRoundTripsUpToTheEdgesOfItsRange) {
    // Whatever the game writes is read back as it was, without a complaint.
    std::vector<std::string> complaints;
    // Keeps just the key of a complaint. Both records below share the list, which must still be
    // empty after they have been read.
    const auto complain = [&](std::string_view key, std::string_view) { complaints.emplace_back(key); };

    SaveData top;
    top.skinType = 3;
    top.isSoundBGMPlay = false;
    top.isSoundEffectPlay = false;
    top.curGold = std::numeric_limits<int32_t>::max();
    // The limits come from SaveFields, the same place as the file time limits below, so the test
    // follows the ranges if they change.
    top.bestScore = SaveFields::bestScore.max;
    top.bestIndex = std::numeric_limits<int32_t>::max();
    top.purchaseInfo = DefaultSkins();
    top.lastDailyBonus = SaveFields::kMaxFileTime;
    top.lastPlay = SaveFields::kMaxFileTime;
    top.playCount = std::numeric_limits<int32_t>::max();
    top.continuePlayCount = std::numeric_limits<int32_t>::max();
    top.continueDay = std::numeric_limits<int32_t>::max();
    // The second name holds Korean letters and double quotes, so it comes back equal only if text
    // outside ASCII is kept and quotes are escaped when written and unescaped when read.
    top.rewardInfos = {{"blimsu", 2}, {"코인 러너 \"2\"", 0}};
    EXPECT_EQ(SaveData::FromJson(top.ToJson(), complain), top);

    SaveData bottom;
    bottom.bestScore = 0.1 + 0.2;  // needs all 17 digits to come back
    bottom.lastDailyBonus = SaveFields::kMinFileTime;
    bottom.lastPlay = -5;
    // An absent list is also written as [], so the text cannot tell it from an empty one. The
    // record holds real empty lists here so that it can equal what is read back.
    bottom.purchaseInfo = std::vector<PurchaseInfo>{};
    bottom.rewardInfos = std::vector<RewardInfo>{};
    EXPECT_EQ(SaveData::FromJson(bottom.ToJson(), complain), bottom);
    EXPECT_EQ(SaveData::FromJson(bottom.ToJson())->ToJson(), bottom.ToJson()) << "the same text again";
    EXPECT_EQ(complaints, std::vector<std::string>());

    // JSON has no form for NaN, and NaN is not equal even to itself, so this record cannot go
    // through the round trip comparison above. Only the score is checked, and it falls back to
    // 0.0.
    SaveData notANumber;
    notANumber.bestScore = std::nan("");
    const auto read = SaveData::FromJson(notANumber.ToJson());
    ASSERT_TRUE(read) << "a best score JSON cannot hold must not make the file unreadable";
    EXPECT_EQ(read->bestScore, 0.0);
}

TEST(SaveDataJsonTest, MissingKeysKeepConstructionValuesAndUnknownKeysAreIgnored) {
    EXPECT_EQ(SaveData::FromJson("{}"), SaveData());

    // Unknown keys appear at the top level, as a nested object and inside a list entry. The second
    // purchase has no name and the reward has no state, so they read as "" and 0 and the entries
    // are still kept.
    const auto read = SaveData::FromJson(
        R"({"version":7,"curGold":5,"extra":{"deep":[1,{"x":null}]},)"
        R"("purchaseInfo":[{"name":"fox","isPurchase":true,"colour":"red"},{"isPurchase":true}],)"
        R"("rewardInfos":[{"name":"qorvat"}]})");
    ASSERT_TRUE(read);
    SaveData expected;
    expected.curGold = 5;
    expected.purchaseInfo = {{"fox", true}, {"", true}};
    expected.rewardInfos = {{"qorvat", 0}};
    EXPECT_EQ(*read, expected);
}

TEST(SaveDataJsonTest, AcceptsAnyNumberFormThatHoldsTheValue) {
    // A row sets a single key in its JSON; the other two columns hold 0 and check that those
    // fields stay at their construction values.
    const struct {
        const char* json;
        int32_t curGold;
        int64_t lastPlay;
        double bestScore;
    } cases[] = {
        {R"({"curGold":7.0})", 7, 0, 0.0},
        {R"({"curGold":7e0})", 7, 0, 0.0},
        {R"({"curGold":2147483647.0})", std::numeric_limits<int32_t>::max(), 0, 0.0},
        {R"({"lastPlay":1.25e17})", 0, 125'000'000'000'000'000, 0.0},
        {R"({"lastPlay":-5e17})", 0, -500'000'000'000'000'000, 0.0},
        {R"({"bestScore":12})", 0, 0, 12.0},
        {R"({"bestScore":1.5E2})", 0, 0, 150.0},
    };
    // The whole numbers written with a point or an exponent are exact as doubles, so nothing is
    // lost on the way to an integer. 1.25e17 lies far above 2^53, where doubles skip many
    // integers, but it equals 5^18 * 2^15 and so still fits exactly.
    for (const auto& c : cases) {
        const auto read = SaveData::FromJson(c.json);
        ASSERT_TRUE(read) << c.json;
        EXPECT_EQ(read->curGold, c.curGold) << c.json;
        EXPECT_EQ(read->lastPlay, c.lastPlay) << c.json;
        EXPECT_EQ(read->bestScore, c.bestScore) << c.json;
    }
}

TEST(SaveDataJsonTest, RefusesTextThatIsNotARecord) {
    // The first three are not complete JSON: nothing, plain words and an object without its
    // closing brace. The last three are valid JSON, an array, null and a string, but a record has
    // to be an object.
    const char* cases[] = {"", "not json", R"({"curGold":5)", "[1,2]", "null", R"("curGold")"};
    for (const char* json : cases) EXPECT_FALSE(SaveData::FromJson(json)) << json;
}

// ---- The save file and the application controller ----

class SaveLoadTest : public savetest::SaveFolderTest {
  protected:
    // Matches by prefix, so it finds the kept copies whatever follows "unreadable" in the name,
    // and it returns folders as well as files. The order is whatever the directory gives, so
    // callers check the count before using the first one.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().starts_with("savedGames_En.gd.unreadable")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Empties the test folder but keeps the folder itself. remove_all is needed because an entry
    // may be a folder with files in it.
    void ClearFolder() {
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    }
};

TEST_F(SaveLoadTest, FirstStartWritesNothingUntilTheFirstSave) {
    GameController& game = StartGame();
    EXPECT_TRUE(game.BonusFirstPlay) << "no file: first-start defaults";
    EXPECT_FALSE(fs::exists(SaveFile()));
    // With no file, Load reports false and must not create one as a side effect, which the next
    // line checks.
    EXPECT_FALSE(SaveLoad::Load());
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_EQ(SaveLoad::SavePath(), dir_.string() + "/savedGames_En.gd");

    // The first save turns the starting state into a full record: the default four skins and a
    // reward list that is present but empty.
    SaveLoad::Save(false);
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->purchaseInfo, DefaultSkins());
    EXPECT_EQ(record->rewardInfos, std::vector<RewardInfo>());
}

TEST_F(SaveLoadTest, ProgressSurvivesQuitAndANewStart) {
    GameController& before = StartGame();
    // The added ticks are finer than the milliseconds the constructor takes, so a save that
    // rounded to milliseconds would fail the comparison after the restart.
    const engine::DateTime bonusTime = engine::DateTime(2026, 3, 1, 9, 30, 15, 123) + engine::TimeSpan(4567);
    before.SetMyCoin(4321);
    before.curSkinType = Skin::Fox;
    before.isBGMSound = false;
    before.isEffectSound = true;
    before.SetBestScore(98765.4321);
    before.SetBestblockIndex(321);
    before.lastBonusPlayTime = bonusTime;
    before.purchaseInfo = Owned({{"normal", true}, {"dino", false}, {"fox", true}, {"tiger", true}});
    before.rewardInfo = Rewards({{"blimsu", 2}, {"qorvat", 1}});
    // The counters are set straight on the shared record, after StartGame, because the start
    // itself may change them: continueDay is saved as 4 and comes back as 5 below, while the other
    // two come back unchanged.
    SaveLoad::savedGame.playCount = 7;
    SaveLoad::savedGame.continuePlayCount = 3;
    SaveLoad::savedGame.continueDay = 4;
    world_->Shutdown();  // the application quits: that is a save point

    GameController& after = StartGame();
    EXPECT_FALSE(after.BonusFirstPlay) << "the file was read";
    EXPECT_EQ(after.GetMyCoin(), 4321);
    EXPECT_EQ(after.curSkinType, Skin::Fox);
    EXPECT_FALSE(after.isBGMSound);
    EXPECT_TRUE(after.isEffectSound);
    // Compared exactly, not within a tolerance: the score must survive the trip through text bit
    // for bit.
    EXPECT_EQ(after.bestScore(), 98765.4321);
    EXPECT_EQ(after.bestblockIndex(), 321);
    EXPECT_EQ(after.lastBonusPlayTime, bonusTime) << "the same instant, to the tick";
    EXPECT_EQ(after.purchaseInfo, Owned({{"normal", true}, {"dino", false}, {"fox", true}, {"tiger", true}}));
    EXPECT_EQ(after.rewardInfo, Rewards({{"blimsu", 2}, {"qorvat", 1}}));
    EXPECT_EQ(SaveLoad::savedGame.playCount, 7);
    EXPECT_EQ(SaveLoad::savedGame.continuePlayCount, 3);
    EXPECT_EQ(SaveLoad::savedGame.continueDay, 5) << "played again within two days";
}

TEST_F(SaveLoadTest, SaveStampsLastPlayWithTheGamesClock) {
    const engine::DateTime now(2026, 5, 4, 12, 0, 1, 500);
    // Only the calendar time is replaced; the clock's real time is handed back as it was.
    world_->clock().Set(now, world_->clock().RealTime());
    SaveLoad::savedGame.curGold = 9;  // no controller: the record is written as it stands
    SaveLoad::Save(false);
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->curGold, 9);
    // The stamp must be in the file and also in the record in memory, so the two agree after a
    // save.
    EXPECT_EQ(record->lastPlay, now.ToFileTimeUtc());
    EXPECT_EQ(SaveLoad::savedGame.lastPlay, now.ToFileTimeUtc());
}

// Pins the process time zone and puts the old one back.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable changes.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own copy of the zone, and tzset makes it read TZ again.
        tzset();
    }
    // A variable that was not set before is removed instead of being given some value, so later
    // tests see the environment they started with.
    ~ScopedTimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    // Empty when TZ was not set at all, which is different from TZ being set to an empty string.
    std::optional<std::string> saved_;
};

TEST_F(SaveLoadTest, LastDailyBonusIsStoredAsAUtcFileTime) {
    // POSIX zone strings count the hours to add to local time to get UTC, so "KST-9" is nine hours
    // ahead. The object has to live to the end of the test, because both the save and the second
    // start convert between local time and UTC.
    const ScopedTimeZone seoul("KST-9");
    GameController& before = StartGame();
    before.lastBonusPlayTime = engine::DateTime(2026, 3, 1, 9, 0, 0);  // local, nine hours ahead of UTC
    SaveLoad::Save(false);
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    // A file time counts 100 ns ticks from 1601-01-01 UTC. 09:00 local is midnight UTC, 155287
    // days after that date, and 155287 * 864000000000 ticks gives this number.
    EXPECT_EQ(record->lastDailyBonus, 134167968000000000) << "2026-03-01T00:00:00Z";

    GameController& after = StartGame();
    EXPECT_EQ(after.lastBonusPlayTime, engine::DateTime(2026, 3, 1, 9, 0, 0));
}

TEST_F(SaveLoadTest, TheCalendarsEndsSurviveASaveInAnyZone) {
    // A local time at either end lies up to a zone offset past the calendar in UTC; it must still be read.
    for (const char* zone : {"XST-14", "YST12"}) {
        const ScopedTimeZone pinned(zone);
        for (const engine::DateTime when : {engine::DateTime::MinValue(), engine::DateTime::MaxValue()}) {
            SCOPED_TRACE(std::string(zone) + " " + when.ToIso());
            // Removes the file of the round before, so the next start does not load it.
            fs::remove(SaveFile());
            StartGame().lastBonusPlayTime = when;
            SaveLoad::Save(false);
            // Capturing covers only the second start, the one that reads the file. A complaint
            // about the stored time would show up as text on stderr, so the output has to be
            // empty.
            testing::internal::CaptureStderr();
            GameController& after = StartGame();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            EXPECT_EQ(after.lastBonusPlayTime, when);
        }
    }
}

TEST_F(SaveLoadTest, ShortPurchaseListsAreReplacedByTheDefaultFour) {
    // The record column is what savedGame holds afterwards, the table column what the controller
    // holds. They differ in order in the five entry case: the record follows the JSON, the table
    // its own order with "robot" added at the end.
    const struct {
        const char* label;
        const char* purchaseInfo;  // the key's JSON, or empty for none
        std::vector<PurchaseInfo> record;
        OrderedTable<bool> table;
    } cases[] = {
        {"missing", "", DefaultSkins(),
         Owned({{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}})},
        {"empty", R"("purchaseInfo":[],)", DefaultSkins(),
         Owned({{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}})},
        {"three entries",
         R"("purchaseInfo":[{"name":"dino","isPurchase":true},{"name":"fox","isPurchase":true},)"
         R"({"name":"tiger","isPurchase":true}],)",
         DefaultSkins(), Owned({{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}})},
        {"four entries",
         R"("purchaseInfo":[{"name":"normal","isPurchase":true},{"name":"dino","isPurchase":true},)"
         R"({"name":"fox","isPurchase":false},{"name":"tiger","isPurchase":true}],)",
         {{"normal", true}, {"dino", true}, {"fox", false}, {"tiger", true}},
         Owned({{"normal", true}, {"dino", true}, {"fox", false}, {"tiger", true}})},
        {"five entries",
         R"("purchaseInfo":[{"name":"tiger","isPurchase":true},{"name":"normal","isPurchase":true},)"
         R"({"name":"dino","isPurchase":false},{"name":"fox","isPurchase":false},{"name":"robot","isPurchase":true}],)",
         {{"tiger", true}, {"normal", true}, {"dino", false}, {"fox", false}, {"robot", true}},
         // The table keeps the order it was built in; entries the list names are overwritten in place.
         Owned({{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", true}, {"robot", true}})},
    };
    for (const auto& c : cases) {
        GameController& game = StartGame();  // first start: the default table
        // The list text brings its own trailing comma, so an empty one gives {"curGold":1}. The
        // single coin shows that the rest of the record is applied even when the list is replaced.
        // With three entries the owned dino, fox and tiger are dropped, not merged into the
        // defaults.
        SaveLoad::SetData(Encrypt(std::string("{") + c.purchaseInfo + R"("curGold":1})"));
        EXPECT_EQ(game.GetMyCoin(), 1) << c.label;
        EXPECT_EQ(SaveLoad::savedGame.purchaseInfo, c.record) << c.label;
        EXPECT_EQ(game.purchaseInfo, c.table) << c.label;
    }
}

TEST_F(SaveLoadTest, ATableMissingASkinStillSavesFourEntries) {
    // Written as two entries, the list would read back as "too short" and the bought fox would be lost.
    GameController& before = StartGame();
    before.purchaseInfo = Owned({{"fox", true}, {"normal", true}});
    SaveLoad::Save(false);
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    // The two skins the table lacks are added after its own entries as not owned, which brings the
    // list up to the four it needs to be accepted on reading. The extra parentheses keep the macro
    // from splitting the braces at their commas.
    EXPECT_EQ(record->purchaseInfo, (std::vector<PurchaseInfo>{
                                        {"fox", true}, {"normal", true}, {"dino", false}, {"tiger", false}}));

    GameController& after = StartGame();
    ASSERT_TRUE(after.purchaseInfo);
    EXPECT_EQ(*after.purchaseInfo->Find("fox"), true);
}

TEST_F(SaveLoadTest, MissingKeysLeaveCountersAtZeroAndTheRewardTableAlone) {
    GameController& game = StartGame();
    // Gives the table a value that differs from its starting state, so an absent rewardInfos key
    // that cleared or reset it would be noticed.
    game.rewardInfo = Rewards({{"blimsu", 1}});
    SaveLoad::savedGame.playCount = 50;
    SaveLoad::SetData(Encrypt(R"({"curGold":12,"bestScore":300.25})"));

    EXPECT_EQ(game.GetMyCoin(), 12);
    EXPECT_EQ(game.bestScore(), 300.25);
    EXPECT_EQ(game.curSkinType, Skin::Normal);
    EXPECT_TRUE(game.isBGMSound);
    EXPECT_EQ(game.rewardInfo, Rewards({{"blimsu", 1}}));
    EXPECT_EQ(SaveLoad::savedGame.playCount, 0) << "the record is replaced whole";
    EXPECT_EQ(SaveLoad::savedGame.continuePlayCount, 0);
    EXPECT_EQ(SaveLoad::savedGame.continueDay, 0);

    // Present reward entries are merged into the table.
    SaveLoad::SetData(Encrypt(
        R"({"rewardInfos":[{"name":"qorvat","isRewardState":2},{"name":"blimsu","isRewardState":2}]})"));
    // blimsu goes from 1 to 2 and qorvat is added. blimsu stays first although the JSON names it
    // second.
    EXPECT_EQ(game.rewardInfo, Rewards({{"blimsu", 2}, {"qorvat", 2}}));
}

TEST_F(SaveLoadTest, CloudCopyReplacesTheFileByteForByte) {
    GameController& game = StartGame();
    game.SetMyCoin(700);
    game.rewardInfo = Rewards({{"blimsu", 2}});
    SaveLoad::Save(false);
    // The file saved with 700 coins stands in for the cloud copy; the game then moves on to 5
    // coins and another skin.
    const std::vector<uint8_t> cloud = ReadBytes(SaveFile());

    game.SetMyCoin(5);
    game.curSkinType = Skin::Tiger;
    SaveLoad::Save(false);
    // Makes sure the local file really differs from the cloud copy, since otherwise the byte
    // comparison below would pass without anything being replaced.
    ASSERT_NE(ReadBytes(SaveFile()), cloud);

    EXPECT_TRUE(SaveLoad::SyncFromCloudData(cloud));
    EXPECT_EQ(ReadBytes(SaveFile()), cloud);
    // The running controller takes over the cloud values too, without a new start.
    EXPECT_EQ(game.GetMyCoin(), 700);
    EXPECT_EQ(game.curSkinType, Skin::Normal);

    // And with no file at all.
    fs::remove(SaveFile());
    EXPECT_TRUE(SaveLoad::SyncFromCloudData(cloud));
    EXPECT_EQ(ReadBytes(SaveFile()), cloud);
}

TEST_F(SaveLoadTest, UnreadableCloudCopyLeavesEverythingAsItWas) {
    GameController& game = StartGame();
    game.SetMyCoin(250);
    SaveLoad::Save(false);
    const std::vector<uint8_t> local = ReadBytes(SaveFile());
    const std::vector<uint8_t> cut(local.begin(), local.end() - 1);

    // Nothing at all, a copy short of its last byte, bytes that decrypt to text which is no
    // record, and a few stray bytes. In each case the call returns false and neither the file nor
    // the coins change.
    const std::vector<uint8_t> cases[] = {{}, cut, Encrypt("not a record"), {1, 2, 3}};
    for (const auto& cloud : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveLoad::SyncFromCloudData(cloud));
        // Ends the capture so that the next round can start its own, as googletest allows one
        // stderr capture at a time. The text itself is not checked.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadBytes(SaveFile()), local);
        EXPECT_EQ(game.GetMyCoin(), 250);
    }
}

TEST_F(SaveLoadTest, CloudUploadGetsTheBytesOfTheFile) {
    StartGame();
    std::vector<std::vector<uint8_t>> uploads;
    // Collects a copy of what is uploaded. Save(false) must not add to it, and Save(true) must add
    // exactly one entry, equal to the file.
    SaveLoad::SetCloudUpload([&](const std::vector<uint8_t>& bytes) { uploads.push_back(bytes); });
    SaveLoad::Save(false);
    EXPECT_TRUE(uploads.empty());
    SaveLoad::Save(true);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], ReadBytes(SaveFile()));
}

TEST_F(SaveLoadTest, UnreadableFileAtStartUpIsKeptAsideAndTheGameStartsAfresh) {
    // Holds 999 coins, so a damaged file that was wrongly accepted would show 999 where the checks
    // expect 0.
    const std::vector<uint8_t> good = [&] {
        SaveData data;
        data.curGold = 999;
        return Encrypt(data.ToJson());
    }();
    const std::vector<uint8_t> cutByOne(good.begin(), good.end() - 1);
    // Dropping 16 bytes removes one whole block, so unlike the cut by one byte the remaining
    // length alone does not give the damage away.
    const std::vector<uint8_t> lastBlockGone(good.begin(), good.end() - 16);
    const CryptoManager otherKey(std::vector<uint8_t>(32, 0x5A), std::vector<uint8_t>(16, 0x41));

    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"another key", otherKey.EncryptStringToBytes(R"({"curGold":999})").value()},
        {"cut by one byte", cutByOne},
        {"last block gone", lastBlockGone},
        {"empty file", {}},
        {"not a record", Encrypt(R"(["curGold",999])")},
    };
    for (const auto& c : cases) {
        // Clears the kept copies of the case before, or the count of one below would be wrong from
        // the second case on.
        ClearFolder();
        WriteBytes(SaveFile(), c.bytes);

        testing::internal::CaptureStderr();
        GameController& first = StartGame();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(first.BonusFirstPlay) << c.label << ": first-start defaults";
        EXPECT_EQ(first.GetMyCoin(), 0) << c.label;
        EXPECT_EQ(ReadBytes(SaveFile()), c.bytes) << c.label << ": the file is left untouched";
        // Exactly one line is logged per start, and the next check wants the file's name in it.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.label << ": " << log;
        EXPECT_NE(log.find("savedGames_En.gd"), std::string::npos) << c.label << ": " << log;

        testing::internal::CaptureStderr();
        StartGame();  // started again before any save: still one copy
        testing::internal::GetCapturedStderr();
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u) << c.label;
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes) << c.label;

        // The save replaces the unreadable file with a valid record, so from here on the kept copy
        // is the only place the old bytes remain.
        SaveLoad::Save(false);
        EXPECT_TRUE(ReadRecord(SaveFile())) << c.label;
        EXPECT_EQ(ReadBytes(aside[0]), c.bytes) << c.label << ": the copy outlives the save";
    }
}

TEST_F(SaveLoadTest, FileThatCannotBeCopiedIsMovedAsideBeforeTheNextSave) {
    // A folder where the file should be: it cannot be read, so it cannot be copied either.
    fs::create_directory(SaveFile());
    // The byte inside lets the last check prove that the folder was moved aside with its contents,
    // and not deleted and made anew.
    WriteBytes(SaveFile() / "inside", std::vector<uint8_t>{7});

    testing::internal::CaptureStderr();
    GameController& game = StartGame();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game.BonusFirstPlay);
    EXPECT_TRUE(fs::is_directory(SaveFile())) << "untouched at start-up";

    game.SetMyCoin(42);
    testing::internal::CaptureStderr();
    SaveLoad::Save(false);
    testing::internal::GetCapturedStderr();
    // A record can be read here only if the folder has left the path, because a file and a folder
    // cannot share one name.
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->curGold, 42);
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0] / "inside"), std::vector<uint8_t>{7});
}

TEST_F(SaveLoadTest, FailedWriteKeepsTheOldFileAndTheGameGoesOn) {
    GameController& game = StartGame();
    game.SetMyCoin(10);
    SaveLoad::Save(false);
    const std::vector<uint8_t> old = ReadBytes(SaveFile());

    // The temporary file cannot be created (as with a full disk or a read-only folder).
    const fs::path blocker = SaveFile().string() + ".tmp";
    // A folder now has the temporary file's name, so opening that name for writing fails and the
    // real file must stay as it was.
    fs::create_directory(blocker);
    game.SetMyCoin(20);
    testing::internal::CaptureStderr();
    SaveLoad::Save(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadBytes(SaveFile()), old);
    EXPECT_NE(log.find("could not write"), std::string::npos) << log;

    // remove deletes only an empty folder, so the failed save must not have left anything in it.
    // The next save then writes 20 without the coins being set again, which shows that the failure
    // did not lose the value in memory.
    fs::remove(blocker);
    SaveLoad::Save(false);
    const auto record = ReadRecord(SaveFile());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->curGold, 20);
}

}  // namespace
}  // namespace pimoly
