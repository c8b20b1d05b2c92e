/*
 * Pins the JSON text that the serialization helpers write and what they accept when reading it
 * back: a list under one key, a table as two parallel lists, and a bit array as a string of
 * digits. For each form one test fixes the exact text, and others feed incomplete or damaged
 * input. The rule they share is that a key left out gives an empty result, while broken text or a
 * wrong type gives none at all. The last tests hold the enumeration name tables to a round trip of
 * their own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EnumExpression.h"
#include "core/Serialization.h"

namespace pimoly {
namespace {

// An element type that converts through the plain document type, as most records do.
struct Entry {
    std::string name;
    int32_t reward = 0;
    bool operator==(const Entry&) const = default;
};
void to_json(nlohmann::json& j, const Entry& e) {
    j = nlohmann::json{{"name", e.name}, {"reward", e.reward}};
}
// at() throws when a key is absent, which is what makes a list with an incomplete element fail as
// a whole; extra keys are not looked at.
void from_json(const nlohmann::json& j, Entry& e) {
    j.at("name").get_to(e.name);
    j.at("reward").get_to(e.reward);
}

// An element type that writes its keys in its own order.
struct Ordered {
    int32_t zeta = 0;
    int32_t alpha = 0;
};
// Takes the ordered document type because the plain one sorts its keys: there alpha would come out
// before zeta, and the text check with zeta first would fail.
void to_json(nlohmann::ordered_json& j, const Ordered& o) {
    j = {{"zeta", o.zeta}, {"alpha", o.alpha}};
}

TEST(SerializationListTest, WritesItsTextForm) {
    EXPECT_EQ(Serialization<int>({1, 2, 3}).ToJson(), R"({"games":[1,2,3]})");
    EXPECT_EQ(Serialization<int>().ToJson(), R"({"games":[]})");
    EXPECT_EQ(Serialization<std::string>({"a", "b"}).ToJson(), R"({"games":["a","b"]})");
    EXPECT_EQ(Serialization<Entry>({{"qorvat", 300}}).ToJson(),
              R"({"games":[{"name":"qorvat","reward":300}]})");
    EXPECT_EQ(Serialization<Ordered>({{1, 2}}).ToJson(), R"({"games":[{"zeta":1,"alpha":2}]})");
}

TEST(SerializationListTest, ReadsListsAndIgnoresUnknownKeys) {
    const auto read = Serialization<Entry>::FromJson(
        R"({"version":2,"games":[{"name":"blimsu","reward":100},{"name":"qorvat","reward":300,"extra":1}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToList(), (std::vector<Entry>{{"blimsu", 100}, {"qorvat", 300}}));

    const auto roundTrip = Serialization<int>::FromJson(Serialization<int>({4, -5}).ToJson());
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(roundTrip->ToList(), (std::vector<int>{4, -5}));

    // A document without the list's key still parses and stands for an empty list, unlike the bad
    // inputs of the next test.
    const auto missing = Serialization<int>::FromJson(R"({"other":[1]})");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->ToList().empty());
}

// Covers text that is no JSON, a root that is no object, a games value that is no array and an
// element of the wrong type. One bad element rejects the whole list; the good 1 before it is not
// handed out.
TEST(SerializationListTest, BadInputGivesNoList) {
    for (std::string_view text : {
             "",
             "not json",
             R"({"games":[1,2])",
             "null",
             "[1,2,3]",
             R"("games")",
             R"({"games":5})",
             R"({"games":null})",
             R"({"games":{"0":1}})",
             R"({"games":[1,"two"]})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Serialization<int>::FromJson(text));
    }
    EXPECT_FALSE(Serialization<Entry>::FromJson(R"({"games":[{"name":"x"}]})"));  // element lacks a key
}

TEST(SerializationTableTest, WritesKeysAndValuesInTableOrder) {
    Serialization<std::string, bool>::Table skins;
    // The names go in out of alphabetical order, so a table that sorted its keys would show both
    // in the text and in the order read back.
    skins["normal"] = true;
    skins["dino"] = false;
    skins["fox"] = false;
    skins["tiger"] = true;
    const std::string text = Serialization<std::string, bool>(skins).ToJson();
    EXPECT_EQ(text, R"({"keys":["normal","dino","fox","tiger"],"values":[true,false,false,true]})");
    // The extra parentheses keep the macro from taking the comma between the template arguments as
    // the end of its first argument.
    EXPECT_EQ((Serialization<std::string, int>().ToJson()), R"({"keys":[],"values":[]})");

    const auto read = Serialization<std::string, bool>::FromJson(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToDictionary(), skins);
    std::vector<std::string> order;
    for (const auto& [key, value] : read->ToDictionary()) order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"normal", "dino", "fox", "tiger"}));
}

TEST(SerializationTableTest, PairsUpToTheShorterList) {
    struct Case {
        std::string_view text;
        std::vector<std::pair<std::string, int>> expected;
    };
    // Surplus entries on either side are dropped, and an absent list counts as an empty one, so {}
    // still gives a table, though an empty one.
    const Case cases[] = {
        {R"({"keys":["a","b","c"],"values":[1,2]})", {{"a", 1}, {"b", 2}}},
        {R"({"keys":["a"],"values":[1,2,3]})", {{"a", 1}}},
        {R"({"keys":[],"values":[1]})", {}},
        {R"({"values":[1]})", {}},
        {R"({})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = Serialization<std::string, int>::FromJson(c.text);
        ASSERT_TRUE(read);
        // The two iterators come from separate calls, so ToDictionary must hand out the stored
        // table itself; two copies would give iterators that do not belong together.
        std::vector<std::pair<std::string, int>> pairs(read->ToDictionary().begin(),
                                                       read->ToDictionary().end());
        EXPECT_EQ(pairs, c.expected);
    }
}

TEST(SerializationTableTest, BadInputGivesNoTable) {
    // In the repeated-key case all three pairs are formed, so "a" would have to be 1 and 3 at
    // once. That rejects the table instead of letting either value win.
    for (std::string_view text : {
             "", "{", R"(["keys","values"])", R"({"keys":"a","values":[1]})",
             R"({"keys":["a"],"values":["one"]})", R"({"keys":[1],"values":[1]})",
             R"({"keys":["a","b","a"],"values":[1,2,3]})",  // a repeated key
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE((Serialization<std::string, int>::FromJson(text)));
    }
    // A repeated key beyond the shorter list is never added, so it is no error.
    EXPECT_TRUE((Serialization<std::string, int>::FromJson(R"({"keys":["a","b","a"],"values":[1,2]})")));
}

TEST(SerializationBitArrayTest, TextReadsFromTheHighestBitDown) {
    struct Case {
        std::vector<bool> bits;  // bit 0 first
        std::string_view text;
    };
    // Bit 0 stands first in the vector and last in the text: 0, 1, 1, 0, 0 is written as 00110.
    // The uneven patterns matter, since a mirrored one would also pass with the order reversed.
    const Case cases[] = {
        {{}, R"({"flags":""})"},
        {{true}, R"({"flags":"1"})"},
        {{true, false}, R"({"flags":"01"})"},
        {{false, true, true, false, false}, R"({"flags":"00110"})"},
        {{true, false, false, true, true, true}, R"({"flags":"111001"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SerializationBitArray(c.bits).ToJson(), c.text);
        const auto read = SerializationBitArray::FromJson(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->ToBitArray(), c.bits);
    }
}

TEST(SerializationBitArrayTest, OddInput) {
    // Each character takes a place even if it is neither digit: four characters give four bits,
    // and the leading 1 lands on bit 3.
    const auto other = SerializationBitArray::FromJson(R"({"flags":"1x0?"})");  // only "1" sets a bit
    ASSERT_TRUE(other);
    EXPECT_EQ(other->ToBitArray(), (std::vector<bool>{false, false, false, true}));

    const auto missing = SerializationBitArray::FromJson(R"({"bits":"11"})");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->ToBitArray().empty());

    for (std::string_view text : {"", "flags", R"({"flags":101})", R"({"flags":null})", R"(["1"])"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SerializationBitArray::FromJson(text));
    }
}

// Every name reads back as its value, no name or value is listed twice, and no value of a counted
// enumeration is left without a name.
template <class E>
void ExpectNamesRoundTrip(bool contiguousFromZero = true) {
    std::set<std::string_view> names;
    std::set<int32_t> values;
    for (const auto& entry : EnumNames<E>::entries) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(ToString(entry.value), entry.name);
        EXPECT_EQ(EnumFromString<E>(entry.name), entry.value);
        // insert reports false for an entry already present, which is how a doubled name or number
        // shows up.
        EXPECT_TRUE(names.insert(entry.name).second);
        EXPECT_TRUE(values.insert(static_cast<int32_t>(entry.value)).second);
    }
    // Distinct values that start at 0 and end at count - 1 can have no gap: 0, 1, 3 are three
    // values, and their last is 3, not 2.
    if (contiguousFromZero) {
        EXPECT_EQ(*values.begin(), 0);
        EXPECT_EQ(*values.rbegin(), static_cast<int32_t>(values.size()) - 1);
    }
}

TEST(EnumNamesTest, EveryEnumerationRoundTrips) {
    ExpectNamesRoundTrip<EnumExpression::MapTileType>();
    ExpectNamesRoundTrip<EnumExpression::MapObstacleType>();
    ExpectNamesRoundTrip<EnumExpression::PlayAnimID>();
    ExpectNamesRoundTrip<EnumExpression::PresetObjectType>();
    ExpectNamesRoundTrip<EnumExpression::Player_State>();
    ExpectNamesRoundTrip<EnumExpression::Player_AniState>();
    ExpectNamesRoundTrip<EnumExpression::SpriteType>();
    ExpectNamesRoundTrip<EnumExpression::PlayerSkinType>();
    ExpectNamesRoundTrip<EnumExpression::ItemType>();
    ExpectNamesRoundTrip<EnumExpression::IngameStateType>();
    ExpectNamesRoundTrip<EnumExpression::MapInitMode>();
    ExpectNamesRoundTrip<EnumExpression::ProbType>();
    ExpectNamesRoundTrip<EnumExpression::LanguageType>();
    ExpectNamesRoundTrip<EnumExpression::AchivementType>();
    ExpectNamesRoundTrip<GameControllerEnums::GameStatus>();
    ExpectNamesRoundTrip<UIControllerEnums::UIType>();
    ExpectNamesRoundTrip<UIControllerEnums::FadeType>();
    ExpectNamesRoundTrip<UIControllerEnums::MainAnimationType>();
    ExpectNamesRoundTrip<PopupControllerEnums::popupType>();
    ExpectNamesRoundTrip<UI_IngameEnums::PopupType>();
    ExpectNamesRoundTrip<UI_DailyBonusEnums::DailyToastPopupType>();
    ExpectNamesRoundTrip<PlayerControllerEnums::CharacterName>();
    ExpectNamesRoundTrip<AchivementManagerEnums::NextProcessType>();
    ExpectNamesRoundTrip<SocialManagerEnums::SocialType>();
    // Its values are lengths in seconds such as 60 and 3600, so the check for an unbroken run from
    // 0 is turned off.
    ExpectNamesRoundTrip<TimeManagerEnums::TimeTypeSeconds>(false);
    ExpectNamesRoundTrip<LocaleID>();
}

using Names = std::vector<std::string_view>;

// Counts up from 0 and stops at the first number whose name is empty, so it suits enumerations
// without gaps; a gap would cut the list short. It depends on ToString giving an empty text for an
// unknown number.
template <class E>
Names NamesInOrder() {
    Names names;
    for (int32_t v = 0; !ToString(static_cast<E>(v)).empty(); ++v) {
        names.push_back(ToString(static_cast<E>(v)));
    }
    return names;
}

TEST(EnumNamesTest, NamesUsedAsTextAreExact) {
    using Skin = EnumExpression::PlayerSkinType;
    using Status = GameControllerEnums::GameStatus;
    using Language = EnumExpression::LanguageType;
    // These reach object names, save keys, resource paths and the locale file, so a respelling breaks them.
    EXPECT_EQ(NamesInOrder<Status>(), (Names{"Logo", "Main", "Ingame", "DailyBonus", "Result", "Shop"}));
    EXPECT_EQ(NamesInOrder<Skin>(), (Names{"Normal", "Dino", "Fox", "Tiger", "Max"}));
    EXPECT_EQ(NamesInOrder<Language>(), (Names{"EN", "CHT", "KO", "JA", "CHS"}));
    EXPECT_EQ(EnumFromString<Status>("Main"), Status::Main);
    EXPECT_EQ(EnumFromString<Status>("main"), std::nullopt);  // case matters
    EXPECT_EQ(EnumFromString<Status>("UI_Main"), std::nullopt);
    EXPECT_EQ(EnumFromString<Language>("CHT"), Language::CHT);
    EXPECT_EQ(EnumFromString<Language>("ko"), std::nullopt);
    EXPECT_EQ(EnumFromString<Language>(""), std::nullopt);

    // Lower-casing gives the same four strings that the table test above uses as keys; Max is left
    // out.
    const std::vector<std::string> keys = {LowerCaseName(Skin::Normal), LowerCaseName(Skin::Dino),
                                           LowerCaseName(Skin::Fox), LowerCaseName(Skin::Tiger)};
    EXPECT_EQ(keys, (std::vector<std::string>{"normal", "dino", "fox", "tiger"}));

    EXPECT_EQ(ToString(static_cast<Skin>(9)), "");  // a skin number no build knows
    using Seconds = TimeManagerEnums::TimeTypeSeconds;
    // Pinned as numbers because the enumeration's values are themselves the durations: 60 * 60 =
    // 3600 and 24 * 3600 = 86400.
    EXPECT_EQ(static_cast<int32_t>(Seconds::Minute), 60);
    EXPECT_EQ(static_cast<int32_t>(Seconds::Hour), 3600);
    EXPECT_EQ(static_cast<int32_t>(Seconds::Day), 86400);
}

}  // namespace
}  // namespace pimoly
