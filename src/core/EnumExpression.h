/*
 * Gives the game's fixed sets of numbers scoped enum types and lets code turn their values into
 * text and back. Each enum is a plain list of int32_t numbers; the text side is a separate
 * EnumNames table per enum, pairing each declared value with its spelling. ToString and
 * EnumFromString scan that table in opposite directions, and LowerCaseName builds on ToString. The
 * NamedEnum concept ties them together: an enum without a table is refused at compile time.
 * Nothing here holds mutable state, but a change to an enum has to be made in its table as well,
 * since the compiler doesn't compare the two.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace pimoly {

// The game-wide enumerations. The numbers are part of the save format and of the data tables, so every
// value is written out.
struct EnumExpression {
    // Zero is tile_None, so a value-initialised tile counts as no tile.
    enum class MapTileType : int32_t {
        tile_None = 0,
        tile_Normal = 1,
        tile_Right = 2,  // the block just before a hole
        tile_Left = 3,   // the block just after a hole
        tile_Hole_s = 4,
        tile_Hole_l = 5,
    };

    enum class MapObstacleType : int32_t {
        obs_low = 0,
        obs_middle = 1,
        obs_high = 2,
        obs_top = 3,
        // Equals the number of real values, 0 to 3, so it can size an array or bound a loop.
        // Because the existing numbers are stored, a new obstacle would take 4 and obs_max would
        // move to 5.
        obs_max = 4,  // count; never placed
    };

    // Covers the same eight animations as Player_AniState, but numbers 1 to 4 mean different
    // things: Dead is 1 here and 4 there. Casting Player_AniState::DEAD by number would give
    // Anim_Landing, so convert value by value.
    enum class PlayAnimID : int32_t {
        Anim_Walk = 0,
        Anim_Dead = 1,
        Anim_JumpReady = 2,
        Anim_Jumping = 3,
        Anim_Landing = 4,
        Anim_Drop = 5,
        Anim_Fever = 6,
        Anim_MirnJump = 7,
    };

    // Has no empty value: zero is already obj_hole_s, so a zero-initialised variable names a real
    // object. The holes are numbered apart from the tiles too, with obj_hole_s 0 against
    // tile_Hole_s 4.
    enum class PresetObjectType : int32_t {
        obj_hole_s = 0,
        obj_hole_l = 1,
        obj_top_l = 2,
        obj_top_m = 3,
        obj_top_h = 4,
    };

    // NONE takes 0, which puts WALK at 1, while Player_AniState has WALK at 0. The two describe
    // different things and their numbers can't be swapped.
    enum class Player_State : int32_t {
        NONE = 0,
        WALK = 1,
        JUMPUP = 2,
        JUMPDOWN = 3,
        DEADBYCOL = 4,
        DEADBYDROP = 5,
    };

    // The four jump and walk steps come first, then the two deaths, then the special animations.
    // Walk, Drop, Fever and MirnJump happen to share their numbers with PlayAnimID; the other four
    // don't, so a cast that works for WALK fails for LANDING.
    enum class Player_AniState : int32_t {
        WALK = 0,
        JUMPREADY = 1,
        JUMPING = 2,
        LANDING = 3,
        DEAD = 4,
        DROP = 5,
        FEVER = 6,
        MIRNJUMP = 7,
    };

    // The digits in a name are not its number: obstacle_01 is 5, not 1. The ground blocks hold 1
    // to 3 and the obstacles 5 to 8, each without a gap.
    enum class SpriteType : int32_t {
        back_l = 0,
        ground_block_01 = 1,
        ground_block_02 = 2,
        ground_block_03 = 3,
        ground_hole = 4,
        obstacle_01 = 5,
        obstacle_02 = 6,
        obstacle_03 = 7,
        obstacle_top = 8,
    };

    // Stored as the save record's skin number.
    enum class PlayerSkinType : int32_t {
        Normal = 0,
        Dino = 1,
        Fox = 2,
        Tiger = 3,
        // A stored number must be below this to be a skin. A new skin takes 4 and Max becomes 5;
        // inserting it earlier would make old records show another skin, since a saved 2 has to
        // remain Fox.
        Max = 4,  // count; never worn
    };

    // Not numbered like ProbType: Gold is 0 here and 2 there, MirnCoin is 2 here and 0 there, and
    // only PowerCoin is 1 in both. A draw's outcome therefore has to be mapped to an item by name.
    enum class ItemType : int32_t {
        Gold = 0,
        PowerCoin = 1,
        MirnCoin = 2,
        BonusGold = 3,
    };

    // The numbers don't group the states by kind: a range test from Ingame_ChangeToMirn to
    // Ingame_ChangeToNormal, 3 to 6, also takes in Ingame_power. Compare with the exact states
    // instead.
    enum class IngameStateType : int32_t {
        Ingame_none = 0,
        Ingame_ready = 1,
        Ingame_normal = 2,
        Ingame_ChangeToMirn = 3,
        Ingame_mirn = 4,
        Ingame_power = 5,
        Ingame_ChangeToNormal = 6,
    };

    enum class MapInitMode : int32_t {
        main = 0,
        ingame_normal = 1,
        mirnBonus = 2,
    };

    // Outcome of a block's item draw; also the index into the draw's weights.
    enum class ProbType : int32_t {
        mirncoin = 0,
        powercoin = 1,
        gold = 2,
        // An outcome like the others, with a weight of its own at index 3. A full set of weights
        // thus has four entries, and reordering these values would attach the weights to the wrong
        // outcomes.
        none = 3,
        max = 4,  // count
    };

    // The two Chinese variants are not neighbours: CHT is 1 and CHS is 4. Keep the numbers when
    // adding a language and put it after CHS.
    enum class LanguageType : int32_t {
        EN = 0,
        CHT = 1,
        KO = 2,
        JA = 3,
        CHS = 4,
    };

    enum class AchivementType : int32_t {
        genius_transformer = 0,
        new_challenger = 1,
        sprinter = 2,
        rich_rich = 3,
        second_chance = 4,
        tamo_the_veteran = 5,
        goodbye_mirn = 6,
        pimoly_mania = 7,
        marathon = 8,
    };
};

// Enumerations that belong to classes defined elsewhere. Each of those classes takes its own in with a
// member alias (using GameStatus = GameControllerEnums::GameStatus;), so both spellings name one type.
struct GameControllerEnums {
    // The screen roots are named after these ("UI_Main").
    enum class GameStatus : int32_t {
        Logo = 0,
        Main = 1,
        Ingame = 2,
        DailyBonus = 3,
        Result = 4,
        // Has no counterpart in UIType, so a mapping from status to screen root has to deal with
        // Shop separately.
        Shop = 5,
    };
};

struct UIControllerEnums {
    // Not in the order of GameStatus; never convert between the two by number.
    enum class UIType : int32_t {
        UI_Logo = 0,
        UI_Main = 1,
        UI_Ingame = 2,
        // Here 3 is the result and 4 the daily bonus, the reverse of GameStatus, where DailyBonus
        // is 3 and Result is 4. The first three values do agree, which can hide a conversion by
        // number.
        UI_Result = 3,
        UI_DailyBonus = 4,
    };
    enum class FadeType : int32_t {
        FadeIn = 0,
        FadeOut = 1,
    };
    enum class MainAnimationType : int32_t {
        MainDefault = 0,
        MainMove = 1,
    };
};

struct PopupControllerEnums {
    // Differs from UI_IngameEnums::PopupType: Continue is 1 in both, but Pause is 2 here and 0
    // there.
    enum class popupType : int32_t {
        popup_Gamelist = 0,
        popup_Continue = 1,
        popup_Pause = 2,
        popup_Share = 3,
        popup_Shop = 4,
        popup_Setting = 5,
        popup_Max = 6,  // count; never shown
    };
};

struct UI_IngameEnums {
    enum class PopupType : int32_t {
        Pause = 0,
        Continue = 1,
    };
};

struct UI_DailyBonusEnums {
    enum class DailyToastPopupType : int32_t {
        Start = 0,
        End = 1,
    };
};

struct PlayerControllerEnums {
    enum class CharacterName : int32_t {
        Tamo = 0,
        Mirn = 1,
    };
};

struct AchivementManagerEnums {
    // What to do once sign-in finishes.
    enum class NextProcessType : int32_t {
        // Zero, so a value-initialised variable asks for no further step.
        None = 0,
        LoadData = 1,
        SaveData = 2,
        ShowAchivementUI = 3,
        ShowLeaderboardUI = 4,
    };
};

struct SocialManagerEnums {
    enum class SocialType : int32_t {
        facebook = 0,
        twitter = 1,
        wirra = 2,
    };
};

struct TimeManagerEnums {
    // The values are the lengths themselves, in seconds, so they serve as factors after a
    // static_cast and not as array indexes. Day is 24 * 3600 = 86400. Multiply in a 64-bit type
    // for long spans: 24856 days come to 2147558400 seconds, just past the int32_t maximum of
    // 2147483647.
    enum class TimeTypeSeconds : int32_t {
        Minute = 60,
        Hour = 3600,
        Day = 86400,
    };
};

// Ids of the localised texts; a text's id is its position in a language's list.
enum class LocaleID : int32_t {
    COMM_PAUSE = 0,
    COMM_RESTART = 1,
    COMM_HOME = 2,
    COMM_CONTINUE = 3,
    COMM_AD_MOREPLAY = 4,
    COMM_MYBESTSCORE = 5,
    COMM_INVITE = 6,
    COMM_ERROR = 7,
    COMM_ERROR_ADS = 8,
    COMM_SORRY = 9,
    COMM_SHARE = 10,
    SHARE_INVITE = 11,
    SHARE_RESULT = 12,
    COMM_UPGRADER = 13,
    COMM_UP = 14,
    COMM_MOREGAMES = 15,
    // Also the position where the ScreenTextID texts begin. Adding an id here moves all of those
    // up by one, so each language's list needs its new text at that same place, before the screen
    // texts.
    LOCALE_MAX = 16,  // count; no text
};

// The screens' own captions, then the dialogs' texts and those the game services' client shows. In a
// language's list they follow the LocaleID texts (the one with value i at position LOCALE_MAX + i), so a
// list that ends after the LocaleID texts still reads whole and the screens keep their built-in captions.
enum class ScreenTextID : int32_t {
    COMM_TAPTOSTART = 0,
    COMM_SETTINGS = 1,
    COMM_BGM = 2,
    COMM_SOUND = 3,
    COMM_TOP = 4,
    COMM_GAMEOVER = 5,
    COMM_NEWRECORD = 6,
    COMM_GET = 7,
    COMM_BUY = 8,
    COMM_SHOP_DASH = 9,
    COMM_NEW = 10,   // the new-record marker of the result's bonus offer
    COMM_FREE = 11,  // the daily bonus button's free badge
    // Worked position: LOCALE_MAX + 12 = 16 + 12, so this text is at 28 in a language's list.
    COMM_OK = 12,
    COMM_CANCEL = 13,
    COMM_EXIT_ASK = 14,
    COMM_DOWNLOAD_ASK = 15,
    COMM_SAVE_FAILED = 16,
    COMM_DOWNLOAD_FAILED = 17,
    COMM_SUCCESS = 18,
    COMM_SUCCESS_RESTART = 19,
    COMM_SERVICES = 20,  // the title of the sign-in question
    COMM_SIGNIN_ASK = 21,
    COMM_SIGNIN = 22,
    COMM_NOTNOW = 23,
    COMM_ACHIEVEMENTS = 24,
    COMM_BEST_DISTANCE = 25,  // the leaderboard's title
    COMM_YOU = 26,
    COMM_SERVICES_UNREACHABLE = 27,
    COMM_NO_SCORES = 28,
    // A list holding both groups has 16 + 29 = 45 texts, the last one, COMM_NO_SCORES, at position
    // 44.
    SCREENTEXT_MAX = 29,  // count; no text
};

// Names as text. Some names reach files, object names and resource paths, so they are spelled exactly as
// declared. Other enumerations can join by specialising EnumNames with an `entries` array.
template <class E>
struct EnumName {
    E value;
    // A view that doesn't own its characters. The tables below fill it from string literals, which
    // live as long as the program, so a name handed out by ToString never dangles.
    std::string_view name;
};

// Declared but deliberately without a body. For an enum with no specialisation the type stays
// incomplete, which makes NamedEnum false instead of yielding an empty table. A specialisation
// must come before the first use of that enum with these functions.
template <class E>
struct EnumNames;

// The is_enum_v test comes first and cuts the check short for other types. The second part only
// asks that entries can be named; it doesn't check that the array is complete.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::entries;
};

// The declared name, or the empty text for a number that is not a declared value.
template <NamedEnum E>
constexpr std::string_view ToString(E value) {
    // Compares values instead of indexing with them, so enums with gaps work, such as
    // TimeTypeSeconds with 60, 3600 and 86400. The cost is a linear scan, small at these table
    // sizes.
    for (const auto& entry : EnumNames<E>::entries) {
        if (entry.value == value) return entry.name;
    }
    // Also reached when a value is declared in the enum but was left out of its table, so empty
    // text can mean a forgotten row. Callers building a path or object name should test for it.
    return {};
}

// The value with exactly this name (case included), if there is one.
template <NamedEnum E>
constexpr std::optional<E> EnumFromString(std::string_view text) {
    for (const auto& entry : EnumNames<E>::entries) {
        // The match is exact, so "Dino" gives PlayerSkinType::Dino while "dino" gives nothing; a
        // result of LowerCaseName can't generally be read back here. Count values are in the
        // tables as well: "Max" yields PlayerSkinType::Max, which the caller has to rule out where
        // only a real skin will do.
        if (entry.name == text) return entry.value;
    }
    return std::nullopt;
}

// The name in lower case: skins are keyed and found on disk this way ("normal", "dino").
template <NamedEnum E>
std::string LowerCaseName(E value) {
    // Copies the name, because the view refers to read-only literals. An undeclared value gives an
    // empty string here too.
    std::string text(ToString(value));
    for (char& c : text) {
        // Changes only A to Z, so the result doesn't depend on the C locale, and digits and
        // underscores pass through. For 'D' it computes 68 - 65 + 97 = 100, which is 'd'. The
        // arithmetic is done in int, hence the cast back.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

template <>
struct EnumNames<EnumExpression::MapTileType> {
    using E = EnumExpression::MapTileType;
    // The array's size comes from its rows, so a new value needs only one more row. The order of
    // rows doesn't affect lookups as long as values and names stay unique; with a duplicate, the
    // first row would win.
    static constexpr EnumName<E> entries[] = {
        {E::tile_None, "tile_None"}, {E::tile_Normal, "tile_Normal"}, {E::tile_Right, "tile_Right"},
        {E::tile_Left, "tile_Left"}, {E::tile_Hole_s, "tile_Hole_s"}, {E::tile_Hole_l, "tile_Hole_l"},
    };
};

template <>
struct EnumNames<EnumExpression::MapObstacleType> {
    using E = EnumExpression::MapObstacleType;
    static constexpr EnumName<E> entries[] = {
        {E::obs_low, "obs_low"}, {E::obs_middle, "obs_middle"}, {E::obs_high, "obs_high"},
        {E::obs_top, "obs_top"}, {E::obs_max, "obs_max"},
    };
};

template <>
struct EnumNames<EnumExpression::PlayAnimID> {
    using E = EnumExpression::PlayAnimID;
    static constexpr EnumName<E> entries[] = {
        {E::Anim_Walk, "Anim_Walk"},           {E::Anim_Dead, "Anim_Dead"},
        {E::Anim_JumpReady, "Anim_JumpReady"}, {E::Anim_Jumping, "Anim_Jumping"},
        {E::Anim_Landing, "Anim_Landing"},     {E::Anim_Drop, "Anim_Drop"},
        {E::Anim_Fever, "Anim_Fever"},         {E::Anim_MirnJump, "Anim_MirnJump"},
    };
};

template <>
struct EnumNames<EnumExpression::PresetObjectType> {
    using E = EnumExpression::PresetObjectType;
    static constexpr EnumName<E> entries[] = {
        {E::obj_hole_s, "obj_hole_s"}, {E::obj_hole_l, "obj_hole_l"}, {E::obj_top_l, "obj_top_l"},
        {E::obj_top_m, "obj_top_m"},   {E::obj_top_h, "obj_top_h"},
    };
};

template <>
struct EnumNames<EnumExpression::Player_State> {
    using E = EnumExpression::Player_State;
    static constexpr EnumName<E> entries[] = {
        {E::NONE, "NONE"},         {E::WALK, "WALK"},           {E::JUMPUP, "JUMPUP"},
        {E::JUMPDOWN, "JUMPDOWN"}, {E::DEADBYCOL, "DEADBYCOL"}, {E::DEADBYDROP, "DEADBYDROP"},
    };
};

template <>
struct EnumNames<EnumExpression::Player_AniState> {
    using E = EnumExpression::Player_AniState;
    static constexpr EnumName<E> entries[] = {
        {E::WALK, "WALK"}, {E::JUMPREADY, "JUMPREADY"}, {E::JUMPING, "JUMPING"}, {E::LANDING, "LANDING"},
        {E::DEAD, "DEAD"}, {E::DROP, "DROP"},           {E::FEVER, "FEVER"},     {E::MIRNJUMP, "MIRNJUMP"},
    };
};

template <>
struct EnumNames<EnumExpression::SpriteType> {
    using E = EnumExpression::SpriteType;
    static constexpr EnumName<E> entries[] = {
        {E::back_l, "back_l"},
        {E::ground_block_01, "ground_block_01"},
        {E::ground_block_02, "ground_block_02"},
        {E::ground_block_03, "ground_block_03"},
        {E::ground_hole, "ground_hole"},
        {E::obstacle_01, "obstacle_01"},
        {E::obstacle_02, "obstacle_02"},
        {E::obstacle_03, "obstacle_03"},
        {E::obstacle_top, "obstacle_top"},
    };
};

template <>
struct EnumNames<EnumExpression::PlayerSkinType> {
    using E = EnumExpression::PlayerSkinType;
    // Through LowerCaseName these become "normal", "dino", "fox" and "tiger", the keys for skins.
    // Renaming a skin here therefore changes its key and the name it is looked up by on disk.
    static constexpr EnumName<E> entries[] = {
        {E::Normal, "Normal"}, {E::Dino, "Dino"}, {E::Fox, "Fox"}, {E::Tiger, "Tiger"}, {E::Max, "Max"},
    };
};

template <>
struct EnumNames<EnumExpression::ItemType> {
    using E = EnumExpression::ItemType;
    static constexpr EnumName<E> entries[] = {
        {E::Gold, "Gold"},
        {E::PowerCoin, "PowerCoin"},
        {E::MirnCoin, "MirnCoin"},
        {E::BonusGold, "BonusGold"},
    };
};

template <>
struct EnumNames<EnumExpression::IngameStateType> {
    using E = EnumExpression::IngameStateType;
    static constexpr EnumName<E> entries[] = {
        {E::Ingame_none, "Ingame_none"},
        {E::Ingame_ready, "Ingame_ready"},
        {E::Ingame_normal, "Ingame_normal"},
        {E::Ingame_ChangeToMirn, "Ingame_ChangeToMirn"},
        {E::Ingame_mirn, "Ingame_mirn"},
        {E::Ingame_power, "Ingame_power"},
        {E::Ingame_ChangeToNormal, "Ingame_ChangeToNormal"},
    };
};

template <>
struct EnumNames<EnumExpression::MapInitMode> {
    using E = EnumExpression::MapInitMode;
    static constexpr EnumName<E> entries[] = {
        {E::main, "main"},
        {E::ingame_normal, "ingame_normal"},
        {E::mirnBonus, "mirnBonus"},
    };
};

template <>
struct EnumNames<EnumExpression::ProbType> {
    using E = EnumExpression::ProbType;
    // The "none" row is a declared outcome and prints as that word, unlike an undeclared number,
    // which prints as empty text.
    static constexpr EnumName<E> entries[] = {
        {E::mirncoin, "mirncoin"}, {E::powercoin, "powercoin"}, {E::gold, "gold"}, {E::none, "none"},
        {E::max, "max"},
    };
};

template <>
struct EnumNames<EnumExpression::LanguageType> {
    using E = EnumExpression::LanguageType;
    static constexpr EnumName<E> entries[] = {
        {E::EN, "EN"}, {E::CHT, "CHT"}, {E::KO, "KO"}, {E::JA, "JA"}, {E::CHS, "CHS"},
    };
};

template <>
struct EnumNames<EnumExpression::AchivementType> {
    using E = EnumExpression::AchivementType;
    static constexpr EnumName<E> entries[] = {
        {E::genius_transformer, "genius_transformer"},
        {E::new_challenger, "new_challenger"},
        {E::sprinter, "sprinter"},
        {E::rich_rich, "rich_rich"},
        {E::second_chance, "second_chance"},
        {E::tamo_the_veteran, "tamo_the_veteran"},
        {E::goodbye_mirn, "goodbye_mirn"},
        {E::pimoly_mania, "pimoly_mania"},
        {E::marathon, "marathon"},
    };
};

template <>
struct EnumNames<GameControllerEnums::GameStatus> {
    using E = GameControllerEnums::GameStatus;
    // Putting "UI_" before a name gives the matching UIType name for every status but Shop, whose
    // "UI_Shop" isn't in that table. This link by name holds even where the numbers differ, as
    // with Result and DailyBonus.
    static constexpr EnumName<E> entries[] = {
        {E::Logo, "Logo"},     {E::Main, "Main"}, {E::Ingame, "Ingame"}, {E::DailyBonus, "DailyBonus"},
        {E::Result, "Result"}, {E::Shop, "Shop"},
    };
};

template <>
struct EnumNames<UIControllerEnums::UIType> {
    using E = UIControllerEnums::UIType;
    static constexpr EnumName<E> entries[] = {
        {E::UI_Logo, "UI_Logo"},
        {E::UI_Main, "UI_Main"},
        {E::UI_Ingame, "UI_Ingame"},
        {E::UI_Result, "UI_Result"},
        {E::UI_DailyBonus, "UI_DailyBonus"},
    };
};

template <>
struct EnumNames<UIControllerEnums::FadeType> {
    using E = UIControllerEnums::FadeType;
    static constexpr EnumName<E> entries[] = {{E::FadeIn, "FadeIn"}, {E::FadeOut, "FadeOut"}};
};

template <>
struct EnumNames<UIControllerEnums::MainAnimationType> {
    using E = UIControllerEnums::MainAnimationType;
    static constexpr EnumName<E> entries[] = {{E::MainDefault, "MainDefault"}, {E::MainMove, "MainMove"}};
};

template <>
struct EnumNames<PopupControllerEnums::popupType> {
    using E = PopupControllerEnums::popupType;
    // These names carry the popup_ prefix, so "Pause" is not found here, though it is in the table
    // for UI_IngameEnums::PopupType.
    static constexpr EnumName<E> entries[] = {
        {E::popup_Gamelist, "popup_Gamelist"}, {E::popup_Continue, "popup_Continue"},
        {E::popup_Pause, "popup_Pause"},       {E::popup_Share, "popup_Share"},
        {E::popup_Shop, "popup_Shop"},         {E::popup_Setting, "popup_Setting"},
        {E::popup_Max, "popup_Max"},
    };
};

template <>
struct EnumNames<UI_IngameEnums::PopupType> {
    using E = UI_IngameEnums::PopupType;
    static constexpr EnumName<E> entries[] = {{E::Pause, "Pause"}, {E::Continue, "Continue"}};
};

template <>
struct EnumNames<UI_DailyBonusEnums::DailyToastPopupType> {
    using E = UI_DailyBonusEnums::DailyToastPopupType;
    static constexpr EnumName<E> entries[] = {{E::Start, "Start"}, {E::End, "End"}};
};

template <>
struct EnumNames<PlayerControllerEnums::CharacterName> {
    using E = PlayerControllerEnums::CharacterName;
    static constexpr EnumName<E> entries[] = {{E::Tamo, "Tamo"}, {E::Mirn, "Mirn"}};
};

template <>
struct EnumNames<AchivementManagerEnums::NextProcessType> {
    using E = AchivementManagerEnums::NextProcessType;
    static constexpr EnumName<E> entries[] = {
        {E::None, "None"},
        {E::LoadData, "LoadData"},
        {E::SaveData, "SaveData"},
        {E::ShowAchivementUI, "ShowAchivementUI"},
        {E::ShowLeaderboardUI, "ShowLeaderboardUI"},
    };
};

template <>
struct EnumNames<SocialManagerEnums::SocialType> {
    using E = SocialManagerEnums::SocialType;
    static constexpr EnumName<E> entries[] = {
        {E::facebook, "facebook"}, {E::twitter, "twitter"}, {E::wirra, "wirra"}};
};

template <>
struct EnumNames<TimeManagerEnums::TimeTypeSeconds> {
    using E = TimeManagerEnums::TimeTypeSeconds;
    // Only the exact lengths have names: 3600 gives "Hour", while 61 or 7200 gives empty text.
    // This is no formatter for durations.
    static constexpr EnumName<E> entries[] = {{E::Minute, "Minute"}, {E::Hour, "Hour"}, {E::Day, "Day"}};
};

template <>
struct EnumNames<LocaleID> {
    using E = LocaleID;
    // A text's position comes from the enum's number, not from its row here, so moving a row
    // changes nothing on screen. Changing a number does.
    static constexpr EnumName<E> entries[] = {
        {E::COMM_PAUSE, "COMM_PAUSE"},
        {E::COMM_RESTART, "COMM_RESTART"},
        {E::COMM_HOME, "COMM_HOME"},
        {E::COMM_CONTINUE, "COMM_CONTINUE"},
        {E::COMM_AD_MOREPLAY, "COMM_AD_MOREPLAY"},
        {E::COMM_MYBESTSCORE, "COMM_MYBESTSCORE"},
        {E::COMM_INVITE, "COMM_INVITE"},
        {E::COMM_ERROR, "COMM_ERROR"},
        {E::COMM_ERROR_ADS, "COMM_ERROR_ADS"},
        {E::COMM_SORRY, "COMM_SORRY"},
        {E::COMM_SHARE, "COMM_SHARE"},
        {E::SHARE_INVITE, "SHARE_INVITE"},
        {E::SHARE_RESULT, "SHARE_RESULT"},
        {E::COMM_UPGRADER, "COMM_UPGRADER"},
        {E::COMM_UP, "COMM_UP"},
        {E::COMM_MOREGAMES, "COMM_MOREGAMES"},
        {E::LOCALE_MAX, "LOCALE_MAX"},
    };
};

template <>
struct EnumNames<ScreenTextID> {
    using E = ScreenTextID;
    // No name appears both here and in the LocaleID table, despite the shared COMM_ prefix. A
    // lookup by text has to pick the right enum or try both: "COMM_OK" is found only as a
    // ScreenTextID and "COMM_PAUSE" only as a LocaleID.
    static constexpr EnumName<E> entries[] = {
        {E::COMM_TAPTOSTART, "COMM_TAPTOSTART"},
        {E::COMM_SETTINGS, "COMM_SETTINGS"},
        {E::COMM_BGM, "COMM_BGM"},
        {E::COMM_SOUND, "COMM_SOUND"},
        {E::COMM_TOP, "COMM_TOP"},
        {E::COMM_GAMEOVER, "COMM_GAMEOVER"},
        {E::COMM_NEWRECORD, "COMM_NEWRECORD"},
        {E::COMM_GET, "COMM_GET"},
        {E::COMM_BUY, "COMM_BUY"},
        {E::COMM_SHOP_DASH, "COMM_SHOP_DASH"},
        {E::COMM_NEW, "COMM_NEW"},
        {E::COMM_FREE, "COMM_FREE"},
        {E::COMM_OK, "COMM_OK"},
        {E::COMM_CANCEL, "COMM_CANCEL"},
        {E::COMM_EXIT_ASK, "COMM_EXIT_ASK"},
        {E::COMM_DOWNLOAD_ASK, "COMM_DOWNLOAD_ASK"},
        {E::COMM_SAVE_FAILED, "COMM_SAVE_FAILED"},
        {E::COMM_DOWNLOAD_FAILED, "COMM_DOWNLOAD_FAILED"},
        {E::COMM_SUCCESS, "COMM_SUCCESS"},
        {E::COMM_SUCCESS_RESTART, "COMM_SUCCESS_RESTART"},
        {E::COMM_SERVICES, "COMM_SERVICES"},
        {E::COMM_SIGNIN_ASK, "COMM_SIGNIN_ASK"},
        {E::COMM_SIGNIN, "COMM_SIGNIN"},
        {E::COMM_NOTNOW, "COMM_NOTNOW"},
        {E::COMM_ACHIEVEMENTS, "COMM_ACHIEVEMENTS"},
        {E::COMM_BEST_DISTANCE, "COMM_BEST_DISTANCE"},
        {E::COMM_YOU, "COMM_YOU"},
        {E::COMM_SERVICES_UNREACHABLE, "COMM_SERVICES_UNREACHABLE"},
        {E::COMM_NO_SCORES, "COMM_NO_SCORES"},
        {E::SCREENTEXT_MAX, "SCREENTEXT_MAX"},
    };
};

}  // namespace pimoly
