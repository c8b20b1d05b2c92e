// Save values outside their ranges: what the game sees, what the next save writes, and what stderr says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SaveFolder.h"
#include "game/GameController.h"
#include "persistence/SaveData.h"
#include "persistence/SaveFields.h"
#include "persistence/SaveLoad.h"
#include "platform/DateTime.h"

namespace pimoly {

// Readable failures: entries and records as their JSON.
void PrintTo(const PurchaseInfo& p, std::ostream* os) {
    *os << p.name << ":" << (p.isPurchase ? "owned" : "not owned");
}
// Lets a failed comparison of two records show their JSON. It stands outside the unnamed namespace
// because the test library finds it by argument-dependent lookup, which searches the namespace of
// SaveData.
std::ostream& operator<<(std::ostream& os, const SaveData& d) {
    return os << d.ToJson();
}

namespace {

using savetest::Encrypt;
using savetest::ReadRecord;
using savetest::WriteBytes;
using Skin = EnumExpression::PlayerSkinType;
using Json = nlohmann::ordered_json;

// In units of 100 ns since 1601: 155,287 days times 864,000,000,000.
constexpr int64_t kRecent = 134'167'968'000'000'000;  // 2026-03-01T00:00:00Z

// A valid record whose every field differs from its construction value, so a field read as missing shows.
SaveData FullRecord() {
    SaveData d;
    // The worn skin must be an owned one, or the reader would add a skinType line of its own and
    // break the tests that expect exactly one line.
    d.skinType = 2;  // fox, owned below
    d.isSoundBGMPlay = false;
    d.isSoundEffectPlay = false;
    d.curGold = 4321;
    d.bestScore = 98765.5;
    d.bestIndex = 321;
    d.purchaseInfo = {{"normal", true}, {"dino", false}, {"fox", true}, {"tiger", false}};
    d.lastDailyBonus = kRecent;
    // One unit apart from lastDailyBonus, so two swapped times do not compare equal.
    d.lastPlay = kRecent + 1;
    d.playCount = 7;
    d.continuePlayCount = 3;
    d.continueDay = 4;
    d.rewardInfos = {{"blimsu", 2}};
    return d;
}

// The record's text with one key holding the raw JSON given.
std::string With(const SaveData& record, const std::string& key, const std::string& raw) {
    Json json = Json::parse(record.ToJson());
    // Parsing the raw text keeps the kind of value under test: "100" in quotes stays a text, 7.5 a
    // fraction and null a null. An existing key is replaced, and a new one would be added.
    json[key] = Json::parse(raw);
    return json.dump();
}

// Each line must end in a newline: "a\nb" gives only "a", and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

using Adjust = void (*)(SaveData&);

class SaveRangesTest : public savetest::SaveFolderTest {
  protected:
    // Hands the text to the game as the cloud copy (the same reader as the file) and returns stderr.
    std::string Sync(const std::string& text) {
        // The capture takes in whatever reaches stderr during the sync and must be ended before
        // the next one starts. The check inside is therefore an EXPECT, which carries on to the
        // end of the capture. It also states that a faulty field does not make the sync fail.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(SaveLoad::SyncFromCloudData(Encrypt(text)));
        return testing::internal::GetCapturedStderr();
    }
    // The record the next save writes; lastPlay is the save's own stamp.
    SaveData SavedAgain() {
        SaveLoad::Save(false);
        auto record = ReadRecord(SaveFile());
        EXPECT_TRUE(record);
        // With no readable record the caller gets a default one, so its comparisons can still run
        // after the failure is noted.
        return record.value_or(SaveData{});
    }
};

// Each case spoils one key of the full record. That field must take the value it has when missing,
// such as 0 for a curGold of -5 or true for a sound switch, while the other fields keep what was
// stored.
TEST_F(SaveRangesTest, AValueOutsideItsRangeReadsAsMissingWithOneLine) {
    const struct {
        const char* key;
        std::string raw;
        const char* why;  // part of the stderr line
        Adjust expected;  // from the full record to what the game must see
    } cases[] = {
        {"curGold", "-5", "-5 is outside 0..2147483647, so it is 0", [](SaveData& d) { d.curGold = 0; }},
        {"curGold", "2147483648", "outside", [](SaveData& d) { d.curGold = 0; }},
        {"curGold", "7.5", "not a whole number", [](SaveData& d) { d.curGold = 0; }},
        {"curGold", R"("100")", "a text where a number belongs", [](SaveData& d) { d.curGold = 0; }},
        {"curGold", "null", "null where a number belongs", [](SaveData& d) { d.curGold = 0; }},
        {"bestScore", "-0.5", "outside", [](SaveData& d) { d.bestScore = 0.0; }},
        {"bestScore", "1e300", "outside", [](SaveData& d) { d.bestScore = 0.0; }},
        {"bestScore", "2147483647.5", "outside", [](SaveData& d) { d.bestScore = 0.0; }},
        {"bestScore", R"({"m":1})", "an object", [](SaveData& d) { d.bestScore = 0.0; }},
        {"bestIndex", "-1", "outside", [](SaveData& d) { d.bestIndex = 0; }},
        {"skinType", "9", "outside 0..3", [](SaveData& d) { d.skinType = 0; }},
        {"skinType", "-1", "outside 0..3", [](SaveData& d) { d.skinType = 0; }},
        {"isSoundBGMPlay", "1", "a number where true or false belongs",
         [](SaveData& d) { d.isSoundBGMPlay = true; }},
        {"isSoundEffectPlay", R"("no")", "a text", [](SaveData& d) { d.isSoundEffectPlay = true; }},
        {"lastDailyBonus", "9223372036854775807", "outside", [](SaveData& d) { d.lastDailyBonus = 0; }},
        {"lastDailyBonus", "-9223372036854775808", "outside", [](SaveData& d) { d.lastDailyBonus = 0; }},
        {"lastDailyBonus", "18446744073709551615", "outside", [](SaveData& d) { d.lastDailyBonus = 0; }},
        {"lastDailyBonus", "1e19", "outside", [](SaveData& d) { d.lastDailyBonus = 0; }},
        {"lastPlay", "-9223372036854775808", "outside", [](SaveData& d) { d.lastPlay = 0; }},
        {"lastPlay", std::to_string(SaveFields::kMaxFileTime + 1), "outside",
         [](SaveData& d) { d.lastPlay = 0; }},
        {"lastPlay", std::to_string(SaveFields::kMinFileTime - 1), "outside",
         [](SaveData& d) { d.lastPlay = 0; }},
        {"playCount", "-3", "outside", [](SaveData& d) { d.playCount = 0; }},
        {"continuePlayCount", "1e10", "outside", [](SaveData& d) { d.continuePlayCount = 0; }},
        {"continueDay", "-1", "outside", [](SaveData& d) { d.continueDay = 0; }},
        {"rewardInfos", R"([{"name":"blimsu","isRewardState":7},{"name":"qorvat","isRewardState":1}])",
         "rewardInfos[0].isRewardState: 7 is outside 0..2, so it is 0",
         [](SaveData& d) {
             // The fault costs the entry its state but not its name, and the second entry is
             // untouched.
             d.rewardInfos = {{"blimsu", 0}, {"qorvat", 1}};
         }},
        {"rewardInfos", R"([{"name":false,"isRewardState":true},{"name":"qorvat","isRewardState":-1}])",
         "rewardInfos[0].name: a boolean where a text belongs, so it is \"\" (2 entries have such faults)",
         [](SaveData& d) {
             // Three faults in two entries still make one line: it names the first fault and
             // counts the entries, not the faults.
             d.rewardInfos = {{"", 0}, {"qorvat", 0}};
         }},
        {"rewardInfos", R"({"blimsu":2})", "an object where a list belongs",
         [](SaveData& d) { d.rewardInfos.reset(); }},
    };
    for (const auto& c : cases) {
        // The brackets make a std::string first; a plain pointer cannot be added to a literal.
        SCOPED_TRACE(c.key + (" = " + c.raw));
        SaveData expected = FullRecord();
        c.expected(expected);
        // The previous case saved a file at the end, and the new controller would load it.
        std::filesystem::remove(SaveFile());  // each case starts the game afresh
        // The controller must exist before the sync, because the checks below also cover the
        // values it took over from the cloud copy.
        GameController& game = StartGame();

        const auto lines = Lines(Sync(With(FullRecord(), c.key, c.raw)));
        // Stops the test here on a wrong count, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        // The line starts with its source: these words for a sync, the file's path for a local
        // load.
        EXPECT_NE(lines[0].find(std::string("the cloud copy: ") + c.key), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];

        // Checks the live record first, then the controller's own copies of it. lastPlay is
        // compared too, so the sync must not stamp it.
        EXPECT_EQ(SaveLoad::savedGame, expected);
        EXPECT_EQ(game.GetMyCoin(), expected.curGold);
        EXPECT_EQ(game.bestScore(), expected.bestScore);
        EXPECT_EQ(game.bestblockIndex(), expected.bestIndex);
        EXPECT_EQ(static_cast<int32_t>(game.curSkinType), expected.skinType);
        EXPECT_EQ(game.isBGMSound, expected.isSoundBGMPlay);
        EXPECT_EQ(game.isEffectSound, expected.isSoundEffectPlay);
        // A refused time is stored as 0, which as a file time is the start of 1601.
        EXPECT_EQ(game.lastBonusPlayTime, engine::DateTime::FromFileTimeUtc(expected.lastDailyBonus));

        // The next save writes what the game saw; a reward list read as none leaves the (empty) table.
        SaveData saved = SavedAgain();
        // The save stamps its own time, so the saved value is taken over and the other fields are
        // compared.
        expected.lastPlay = saved.lastPlay;
        if (!expected.rewardInfos) expected.rewardInfos.emplace();
        EXPECT_EQ(saved, expected);
    }
}

TEST(SaveFieldsTest, FileTimesCountFrom1601) {
    // Ties the offset to a calendar date, so a wrong constant fails here by itself and not as
    // shifted dates elsewhere.
    EXPECT_EQ(engine::DateTime::FromTicks(SaveFields::kFileTimeEpochTicks), engine::DateTime(1601, 1, 1));
}

TEST_F(SaveRangesTest, TheLocalFileGoesThroughTheSameReader) {
    // The lowest int32 fits the field's type but not its range, so a check for overflow alone
    // would let it through. The file must be in place before StartGame, which loads it while
    // creating the controller.
    WriteBytes(SaveFile(), Encrypt(With(FullRecord(), "curGold", "-2147483648")));
    testing::internal::CaptureStderr();
    GameController& game = StartGame();
    const auto lines = Lines(testing::internal::GetCapturedStderr());
    // A first start would also show 0 coins, so this flag and the best score prove that the stored
    // record was used.
    EXPECT_FALSE(game.BonusFirstPlay) << "the file was read";
    EXPECT_EQ(game.GetMyCoin(), 0);
    EXPECT_EQ(game.bestScore(), 98765.5) << "the other fields as stored";
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(SaveFile().string() + ": curGold: -2147483648 is outside"), std::string::npos)
        << lines[0];
}

// Two repairs are checked together: normal becomes owned whatever the list says, and a worn skin
// that is not owned gives way to normal. In the last case one entry that is no object discards the
// whole list, so fox and tiger are no longer owned, whereas a bad field in a reward entry costs
// just that field.
TEST_F(SaveRangesTest, TheNormalSkinIsAlwaysOwnedAndTheWornSkinIsAnOwnedOne) {
    const char* normalLine = "purchaseInfo: the normal skin is not owned";
    const char* skinLine = "skinType: ";
    const struct {
        const char* label;
        // A missing key and a null are separate cases. Both give the default list without a line
        // about purchaseInfo, though a null number is reported.
        const char* purchaseInfo;  // raw JSON, or nullptr for no key
        int32_t skinType;
        std::vector<PurchaseInfo> list;  // what the record holds and the next save writes
        Skin worn;
        std::vector<const char*> lines;
        // The table holds one entry for a name. Where normal is listed twice, the record keeps
        // five entries but the next save writes four.
        std::vector<PurchaseInfo> written = {};  // when the next save writes another list (the table's)
    } cases[] = {
        {"no list, the dino worn", nullptr, 1, SaveData::DefaultPurchaseInfo(), Skin::Normal, {skinLine}},
        {"a null list, the dino worn", "null", 1, SaveData::DefaultPurchaseInfo(), Skin::Normal, {skinLine}},
        {"a list without normal",
         R"([{"name":"dino","isPurchase":true},{"name":"fox","isPurchase":false},)"
         R"({"name":"tiger","isPurchase":false},{"name":"robot","isPurchase":false}])",
         1,
         {{"normal", true}, {"dino", true}, {"fox", false}, {"tiger", false}, {"robot", false}},
         Skin::Dino,
         {normalLine}},
        {"normal marked not owned",
         R"([{"name":"normal","isPurchase":false},{"name":"dino","isPurchase":false},)"
         R"({"name":"fox","isPurchase":false},{"name":"tiger","isPurchase":false}])",
         0,
         SaveData::DefaultPurchaseInfo(),
         Skin::Normal,
         {normalLine}},
        {"normal owned, then not",
         R"([{"name":"normal","isPurchase":true},{"name":"dino","isPurchase":false},)"
         R"({"name":"fox","isPurchase":false},{"name":"tiger","isPurchase":false},)"
         R"({"name":"normal","isPurchase":false}])",
         0,
         {{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", false}, {"normal", true}},
         Skin::Normal,
         {normalLine},
         SaveData::DefaultPurchaseInfo()},
        {"the tiger worn, not owned",
         R"([{"name":"normal","isPurchase":true},{"name":"dino","isPurchase":true},)"
         R"({"name":"fox","isPurchase":false},{"name":"tiger","isPurchase":false}])",
         3,
         {{"normal", true}, {"dino", true}, {"fox", false}, {"tiger", false}},
         Skin::Normal,
         {skinLine}},
        {"the tiger worn and owned",
         R"([{"name":"normal","isPurchase":true},{"name":"dino","isPurchase":false},)"
         R"({"name":"fox","isPurchase":false},{"name":"tiger","isPurchase":true}])",
         3,
         {{"normal", true}, {"dino", false}, {"fox", false}, {"tiger", true}},
         Skin::Tiger,
         {}},
        {"not a list",
         R"({"name":"normal","isPurchase":true})",
         0,
         SaveData::DefaultPurchaseInfo(),
         Skin::Normal,
         {"purchaseInfo: an object where a list belongs"}},
        {"an entry that is not one",
         R"([{"name":"normal","isPurchase":true},"dino",{"name":"fox","isPurchase":true},)"
         R"({"name":"tiger","isPurchase":true}])",
         0,
         SaveData::DefaultPurchaseInfo(),
         Skin::Normal,
         {"purchaseInfo[1]: a text where an entry belongs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty list here means that the save writes what the record holds.
        const std::vector<PurchaseInfo>& written = c.written.empty() ? c.list : c.written;
        std::filesystem::remove(SaveFile());
        GameController& game = StartGame();
        // Starts from an empty object, so the other fields are missing. The exact line count below
        // also shows that a missing field is not reported.
        Json json = Json::object();
        json["skinType"] = c.skinType;
        if (c.purchaseInfo) json["purchaseInfo"] = Json::parse(c.purchaseInfo);
        const auto lines = Lines(Sync(json.dump()));

        ASSERT_EQ(lines.size(), c.lines.size());
        // The lines must come in the order of the table, and the count checked above keeps both
        // indexes in range.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << lines[i];
        EXPECT_EQ(SaveLoad::savedGame.purchaseInfo, c.list);
        EXPECT_EQ(game.curSkinType, c.worn);
        ASSERT_TRUE(game.purchaseInfo);
        // Find gives a pointer to the flag, or null for an unknown name, so the pointer is tested
        // before it is read.
        const bool* normalOwned = game.purchaseInfo->Find("normal");
        EXPECT_TRUE(normalOwned && *normalOwned);
        // Counted from the written list, not the record: with normal listed twice the record would
        // give 2, the table gives 1.
        EXPECT_EQ(game.GetPurchaseSkinCount(),
                  std::count_if(written.begin(), written.end(),
                                [](const PurchaseInfo& p) { return p.isPurchase; }));

        const SaveData saved = SavedAgain();
        EXPECT_EQ(saved.purchaseInfo, written);
        // The repair must reach the file: a stored 3 for a tiger that is not owned is written back
        // as the number of the normal skin.
        EXPECT_EQ(saved.skinType, static_cast<int32_t>(c.worn));
    }
}

// The day count grows by one when the last play was yesterday, and returns to 0 after three days
// or when there was no valid last play. From 5, yesterday gives 6 and three days ago gives 0. A
// last play in the future also gives 6, and a count at the top of int32 stays there instead of
// overflowing.
TEST_F(SaveRangesTest, PlayDaysAtStartUpFromTheStoredLastPlay) {
    const int64_t now = engine::WallClock::HostNow().ToFileTimeUtc();
    const int64_t day = engine::TimeSpan::kTicksPerDay;
    const struct {
        const char* label;
        const char* lastPlay;  // raw JSON; empty for now minus the days below
        // Used only when lastPlay is an empty text; the cases with a raw value leave it at 0.
        double daysAgo;
        int32_t continueDay;
        int32_t expected;
    } cases[] = {
        {"the lowest int64: read as never played", "-9223372036854775808", 0, 5, 0},
        {"the highest int64: read as never played", "9223372036854775807", 0, 5, 0},
        {"the end of the calendar: a clock set back", "2650467743999999999", 0, 5, 6},
        {"yesterday", "", 1, 5, 6},
        {"three days ago", "", 3, 5, 0},
        {"yesterday, the count at its top", "", 1, std::numeric_limits<int32_t>::max(),
         std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Json json = Json::object();
        // The first character of an empty text is the terminating zero, which selects the computed
        // time: for yesterday, now minus one day's ticks.
        json["lastPlay"] = *c.lastPlay
                               ? Json::parse(c.lastPlay)
                               : Json(now - static_cast<int64_t>(c.daysAgo * static_cast<double>(day)));
        json["continueDay"] = c.continueDay;
        // Replaces the file of the previous case, so nothing has to be removed first.
        WriteBytes(SaveFile(), Encrypt(json.dump()));
        // The two int64 limits are out of range and reported while loading. The text is dropped
        // because the test above covers it.
        testing::internal::CaptureStderr();
        StartGame();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(SaveLoad::savedGame.continueDay, c.expected);
        // Saving must write the count as it is and not count the same start a second time.
        EXPECT_EQ(SavedAgain().continueDay, c.expected);
    }
}

}  // namespace
}  // namespace pimoly
