// Loading packaged resources by path, the managers' caches, and the localised texts.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EnumExpression.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Font.h"
#include "platform/render/FontCache.h"
#include "resources/AtlasManager.h"
#include "resources/FontManager.h"
#include "resources/LocaleManager.h"
#include "support/TestData.h"
#include "ui/ScreenLayout.h"

namespace pimoly {
namespace {

namespace fs = std::filesystem;
using engine::Resources;

// The tests here that step the world do so once, to let a frame pass; what they check does not
// depend on its length.
constexpr double kFrame = 1.0 / 60.0;
// The enum's last value doubles as the count, so valid ids run from 0 to kLocaleCount - 1. The
// expectations below fix it at 16: COMM_MOREGAMES reads text 15, and the first screen caption
// reads text 16.
constexpr auto kLocaleCount = static_cast<int>(LocaleID::LOCALE_MAX);
constexpr auto kScreenTextCount = static_cast<int>(ScreenTextID::SCREENTEXT_MAX);
// An absolute path outside the asset root. The font tests need this file on the machine: where it
// is absent, Copy throws and the font lists that name it find nothing.
const fs::path kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The size matters to the callers: the tests read it back as sprite size, glyph advance and line
// height.
std::string Svg(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"100%\" height=\"100%\" fill=\"#f00\"/></svg>";
}

// One text per id, "<prefix>0" onwards, or fewer.
nlohmann::json Texts(const std::string& prefix, int count = kLocaleCount) {
    // Made an array explicitly, so that a count of 0 gives [] and not null. Texts("en", 3) gives
    // ["en0", "en1", "en2"], so a text shows both its language and its index.
    auto texts = nlohmann::json::array();
    for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
    return texts;
}

// The braces become a JSON object because both inner pairs start with a string.
nlohmann::json Language(const std::string& id, nlohmann::json texts) {
    return {{"languageID", id}, {"locales", std::move(texts)}};
}

// Each test writes its language list under "games", the key the locale manager reads. The vector
// stays an array even with one language in it.
std::string LocaleFile(std::vector<nlohmann::json> languages) {
    return nlohmann::json{{"games", std::move(languages)}}.dump();
}

// The loop runs one past the last id on purpose, so the result has kLocaleCount + 1 entries and
// the last one shows what LOCALE_MAX itself returns.
std::vector<std::string> AllTexts(const LocaleManager& locale) {
    std::vector<std::string> texts;
    for (int i = 0; i <= kLocaleCount; ++i) texts.push_back(locale.GetLocale(static_cast<LocaleID>(i)));
    return texts;
}

// The screens' captions, SCREENTEXT_MAX included.
std::vector<std::string> AllScreenTexts(const LocaleManager& locale) {
    std::vector<std::string> texts;
    for (int i = 0; i <= kScreenTextCount; ++i) {
        // The enum type selects the overload, so the same number means another text here:
        // ScreenTextID 0 is looked up behind the listed texts, not at entry 0.
        texts.push_back(locale.GetLocale(static_cast<ScreenTextID>(i)));
    }
    return texts;
}

// A private asset root for the test (restored afterwards), with a file just outside it that no resource
// path may reach.
class AssetRootTest : public testing::Test {
  protected:
    // The old root has to be read before the new one is set, or TearDown would restore the deleted
    // test folder. Process id, suite and test name together keep test processes that run side by
    // side out of each other's files.
    void SetUp() override {
        previousRoot_ = engine::Paths::AssetRoot();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        base_ = fs::temp_directory_path() / ("pimoly-resources-" + std::to_string(::getpid()) + "-" +
                                             info->test_suite_name() + "-" + info->name());
        // A run that was cut off may have left a folder of the same name; its files would change
        // sprite counts and lookups.
        fs::remove_all(base_);
        root_ = base_ / "assets";
        fs::create_directories(root_);
        // Resolves to base_/outside.json, beside the root. It is a readable file with valid JSON,
        // so a load that comes back empty was refused for its path and not for its content.
        Write("../outside.json", "{\"games\":[]}");
        engine::Paths::SetAssetRoot(root_.string());
    }
    // The fixture's members are destroyed after TearDown, so the world and what it holds outlive
    // both the root setting and the files on disk.
    void TearDown() override {
        engine::Paths::SetAssetRoot(previousRoot_);
        fs::remove_all(base_);
    }

    // Creates the folders on the way and replaces a file that exists. The stream is a temporary,
    // closed at the end of the statement, so the text is on disk before the next load reads it.
    void Write(const std::string& relative, const std::string& text) {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Brings in binary files such as fonts and PNGs; like Write, it makes the parent folders and
    // overwrites.
    void Copy(const fs::path& from, const std::string& relative) {
        const fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        fs::copy_file(from, file, fs::copy_options::overwrite_existing);
    }
    // Takes a file or a whole folder, and a path that does not exist is no error; the locale tests
    // rely on that when they clear a folder not yet written.
    void Remove(const std::string& relative) { fs::remove_all(root_ / relative); }
    // A bitmap font folder with the digits 0 and 1.
    void WriteDigitFont(const std::string& name) {
        const std::string folder = "font/bitmap/" + name + "/";
        Write(folder + "zero.svg", Svg(20, 30));
        Write(folder + "one.svg", Svg(10, 30));
        // The map names sprites by file name without extension, so "0" is drawn with zero.svg.
        Write(folder + "glyphs.json", R"({"glyphs": {"0": "zero", "1": "one"}})");
    }

    // base_ contains root_ and the file outside it; deleting base_ clears both.
    fs::path base_;
    fs::path root_;
    engine::World world;

  private:
    std::string previousRoot_;
};

// --- Loading by resource path ---

using ResourcesTest = AssetRootTest;

// Screens and scenes that load one folder share its atlas, so its sprites are rasterised once; a folder
// nobody holds any more, or one unloaded, is read again.
TEST_F(ResourcesTest, AnAtlasIsSharedWhileItIsAlive) {
    Write("atlas/atl_shared/a.svg", Svg(10, 10));
    // The count covers the whole process, so the test compares against this starting value and not
    // against zero.
    const size_t before = Resources::LiveAtlasCount();
    auto first = Resources::LoadAtlas("atlas/atl_shared");
    ASSERT_TRUE(first);
    EXPECT_EQ(Resources::LoadAtlas("atlas/atl_shared"), first);
    EXPECT_EQ(Resources::LiveAtlasCount(), before + 1);

    // Adding a file after the load makes the sprite count tell whether the folder was read again:
    // 1 means the shared atlas, 2 a new read.
    Write("atlas/atl_shared/b.svg", Svg(10, 10));
    // The sprite owns a share of its atlas, so dropping first on the next line does not end the
    // atlas.
    auto sprite = first->Get("a");
    first.reset();
    EXPECT_EQ(Resources::LoadAtlas("atlas/atl_shared")->spriteCount(), 1u) << "a sprite keeps its atlas";
    // The last owner goes here, as the pointer returned by the load above died with its statement.
    // The live count therefore falls back to its start.
    sprite.reset();
    EXPECT_EQ(Resources::LiveAtlasCount(), before);
    auto second = Resources::LoadAtlas("atlas/atl_shared");
    EXPECT_EQ(second->spriteCount(), 2u);

    Write("atlas/atl_shared/c.svg", Svg(10, 10));
    // Unloading takes the atlas out of the sharing table but does not destroy it while second
    // holds it. The next load builds a separate atlas with three sprites, and second keeps its
    // two.
    Resources::UnloadAtlas("atlas/atl_shared");
    auto third = Resources::LoadAtlas("atlas/atl_shared");
    EXPECT_NE(third, second);
    EXPECT_EQ(third->spriteCount(), 3u);
    EXPECT_EQ(second->spriteCount(), 2u);
}

// Callers pass a path without extension, and each loader finds the file kind itself: images for
// atlases and sprites, text files for LoadText, font files for LoadFont.
TEST_F(ResourcesTest, LoadsEachKindFromItsPathWithoutExtension) {
    Write("atlas/atl_test/a.svg", Svg(10, 10));
    Write("atlas/atl_test/b.svg", Svg(20, 10));
    const auto atlas = Resources::LoadAtlas("atlas/atl_test");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2u);
    EXPECT_TRUE(atlas->Get("b"));

    // A single image is a one-sprite atlas that takes its own settings from the folder's atlas.json.
    Write("textures/background/back_01.svg", Svg(30, 20));
    // A second image in the folder shows that LoadSprite takes in the named file alone; the sprite
    // count below stays 1.
    Write("textures/background/back_other.svg", Svg(5, 5));
    // The settings are keyed by sprite name, and "gone", which matches no image, does no harm.
    // With "ppu" 10 the 30 pixel wide image has a size of 3.
    Write("textures/background/atlas.json", R"({"back_01": {"pivot": [0, 1], "ppu": 10}, "gone": {}})");
    const auto sprite = Resources::LoadSprite("textures/background/back_01");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "back_01");
    EXPECT_EQ(sprite->atlas().spriteCount(), 1u);
    EXPECT_FLOAT_EQ(sprite->size().x, 3.0f);
    EXPECT_FLOAT_EQ(sprite->pivot().y, 1.0f);
    Copy(testsupport::TestDataPath("atlas/basic/stripes.png"), "textures/background/back_02.png");
    EXPECT_TRUE(Resources::LoadSprite("textures/background/back_02"));

    // Two files share the name "first", so this pair fixes the order of search: .json comes before
    // .txt, and .txt answers where there is no .json.
    Write("notes/first.json", "{\"a\":1}");
    Write("notes/first.txt", "plain");
    Write("notes/second.txt", "plain");
    EXPECT_EQ(Resources::LoadText("notes/first"), "{\"a\":1}");
    EXPECT_EQ(Resources::LoadText("notes/second"), "plain");

    Copy(kSystemFont, "font/packaged.ttf");
    const auto packaged = Resources::LoadFont("font/packaged");
    ASSERT_TRUE(packaged);
    EXPECT_FALSE(packaged->isBitmap());
    EXPECT_EQ(packaged->name(), "packaged");
    // The font reports the full path of the file that was found, extension included.
    EXPECT_EQ(fs::path(packaged->filePath()), root_ / "font/packaged.ttf");
}

TEST_F(ResourcesTest, FontListTakesTheFirstFileThatExists) {
    Copy(kSystemFont, "font/files/local.ttf");
    // The list is walked in order: the missing file and the number are passed over, then
    // "files/local.ttf" is found relative to the font folder. The system font after it exists too
    // but comes too late.
    Write("font/listed.json",
          R"({"files": ["/no/such/font.ttf", 7, "files/local.ttf", ")" + kSystemFont.string() + "\"]}");
    // An absolute entry is used as it stands, unlike the path given to LoadFont itself, which has
    // to stay inside the asset root.
    Write("font/system.json", R"({"files": ["/no/such/font.ttf", ")" + kSystemFont.string() + "\"]}");
    Write("font/nothing.json", R"({"files": ["/no/such/font.ttf"]})");
    // A string stands where the list belongs; such a file gives no font.
    Write("font/broken.json", R"({"files": "/no/such/font.ttf"})");

    const auto listed = Resources::LoadFont("font/listed");
    ASSERT_TRUE(listed);
    EXPECT_EQ(fs::path(listed->filePath()), root_ / "font/files/local.ttf");
    const auto system = Resources::LoadFont("font/system");
    ASSERT_TRUE(system);
    EXPECT_EQ(system->filePath(), kSystemFont.string());
    EXPECT_FALSE(Resources::LoadFont("font/nothing"));
    EXPECT_FALSE(Resources::LoadFont("font/broken"));
}

TEST_F(ResourcesTest, MissingResourcesAndUnsafePathsGiveNothing) {
    Write("atlas/atl_test/a.svg", Svg(10, 10));
    Write("textures/background/back_01.svg", Svg(10, 10));
    // Each but the first two names something that exists, were the path taken as it is.
    const std::string paths[] = {
        "",       "missing/thing",   "../outside",       "atlas/../../outside", (base_ / "outside").string(),
        "atlas/", "atlas//atl_test", "./atlas/atl_test", "atlas/./atl_test",
    };
    // All four loaders answer with nothing for an empty path, an absolute one, and one with an
    // empty, "." or ".." segment. The check has to work on the text of the path, since
    // "atlas/./atl_test" names the same folder as the plain spelling.
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::LoadAtlas(path));
        EXPECT_FALSE(Resources::LoadSprite(path));
        EXPECT_FALSE(Resources::LoadFont(path));
        EXPECT_FALSE(Resources::LoadText(path));
    }
    // The wrong kind of resource is missing too.
    EXPECT_FALSE(Resources::LoadSprite("atlas/atl_test"));
    // A folder is not a text, and on the next line an image file is not an atlas folder, though
    // both paths exist.
    EXPECT_FALSE(Resources::LoadText("atlas/atl_test"));
    EXPECT_FALSE(Resources::LoadAtlas("textures/background/back_01"));
}

// Only usable entries of the map become glyphs. Four of the eight do: "0", "1", the space and the
// accented letter. Dropped are the two-character key, the sprite that does not exist, the empty
// object and the bare number.
TEST_F(ResourcesTest, BitmapFontMapsCharactersToGlyphSprites) {
    Write("font/bitmap/digits/zero.svg", Svg(20, 30));
    Write("font/bitmap/digits/one.svg", Svg(10, 32));
    // An entry is either a sprite name or an object with "sprite", "advance" or both. An advance
    // alone is enough, which gives a space its width without an image.
    Write("font/bitmap/digits/glyphs.json", R"({
        "spacing": 1,
        "glyphs": {
            "0": "zero",
            "1": {"sprite": "one", "advance": 12},
            " ": {"advance": 8},
            "é": "zero",
            "ab": "zero",
            "2": "missing",
            "3": {},
            "4": 5
        }
    })");
    const auto font = Resources::LoadFont("font/bitmap/digits");
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->isBitmap());
    EXPECT_EQ(font->name(), "digits");
    // A bitmap font is built from a folder of sprites, so it has no font file to report.
    EXPECT_TRUE(font->filePath().empty());
    EXPECT_EQ(font->glyphCount(), 4u);
    EXPECT_FLOAT_EQ(font->lineHeight(), 32.0f);  // the tallest glyph
    EXPECT_FLOAT_EQ(font->spacing(), 1.0f);

    ASSERT_TRUE(font->Glyph(U'0'));
    EXPECT_EQ(font->Glyph(U'0')->sprite->name(), "zero");
    // Without an "advance" the sprite's width counts, here 20. The glyph for "1" is 10 wide, but
    // its entry says 12 and the entry wins.
    EXPECT_FLOAT_EQ(font->Glyph(U'0')->advance, 20.0f);
    EXPECT_FLOAT_EQ(font->Glyph(U'1')->advance, 12.0f);
    ASSERT_TRUE(font->Glyph(U' '));
    // A glyph can lack a sprite, so code that draws one has to test for it and still move on by
    // the advance.
    EXPECT_FALSE(font->Glyph(U' ')->sprite);
    EXPECT_TRUE(font->Glyph(U'\u00e9'));
    // The 'a' shows that the key "ab" was dropped whole and not filed under its first character.
    for (const char32_t absent : {U'2', U'3', U'4', U'a'}) EXPECT_FALSE(font->Glyph(absent));

    // Six characters go in and five glyphs come out: the font has no 'x', and Glyphs leaves it out
    // without a gap or placeholder. Index 4 is therefore the accented letter, which stood at index
    // 5 of the text.
    const auto laid = font->Glyphs("10 x0\xc3\xa9");
    ASSERT_EQ(laid.size(), 5u);
    EXPECT_EQ(laid[0], font->Glyph(U'1'));
    EXPECT_EQ(laid[2], font->Glyph(U' '));
    EXPECT_EQ(laid[4], font->Glyph(U'\u00e9'));
}

TEST_F(ResourcesTest, BitmapFontWithoutAUsableGlyphMapIsMissing) {
    struct Case {
        const char* name;
        // No value means that glyphs.json is not written at all, which differs from a file with
        // bad content.
        std::optional<std::string> glyphMap;
    };
    const Case cases[] = {
        {"no_map", std::nullopt},
        {"unparsable", "{\"glyphs\": {"},
        {"not_an_object", "[\"0\"]"},
        {"glyphs_not_an_object", R"({"glyphs": ["zero"]})"},
        {"no_usable_glyph", R"({"glyphs": {"0": "missing", "12": "zero"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = std::string("font/bitmap/") + c.name;
        // The sprite is there in each case, so the missing font can only come from the glyph map.
        Write(folder + "/zero.svg", Svg(10, 10));
        if (c.glyphMap) Write(folder + "/glyphs.json", *c.glyphMap);
        EXPECT_FALSE(Resources::LoadFont(folder));
    }
}

// Needs no fixture: the decoder works on the string alone, without files or a world.
TEST(Utf8Test, DecodesCodePointsAndReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::u32string expected;
    };
    // A malformed sequence gives one U+FFFD for the whole sequence, not one for each byte: the
    // three surrogate bytes yield a single mark. A sequence cut short must not swallow what
    // follows, so the 'z' after it survives.
    const Case cases[] = {
        {"ascii", "M 1", U"M 1"},
        {"two three and four bytes", "\xc3\xa9\xed\x95\x9c\xf0\x9f\x98\x80", U"\u00e9\ud55c\U0001F600"},
        {"lone continuation", "a\x80z", U"a\ufffdz"},
        {"overlong", "\xc0\xaf", U"\ufffd"},
        {"surrogate", "\xed\xa0\x80", U"\ufffd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", U"\ufffd"},
        {"cut short", "\xe3\x81", U"\ufffd"},
        {"cut short before ascii", "\xe3\x81z", U"\ufffdz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::DecodeUtf8(c.text), c.expected);
    }
}

// --- Atlases and background sprites ---

class AtlasManagerTest : public AssetRootTest {
  protected:
    // The base SetUp has to run first, since Write puts files under the root_ it sets.
    void SetUp() override {
        AssetRootTest::SetUp();
        for (const char* name : {"atl_ui", "atl_items", "atl_tamo_shop"}) {
            Write(std::string("atlas/") + name + "/icon.svg", Svg(10, 10));
        }
        Write("textures/background/back_01.svg", Svg(40, 20));
        atlases = world.CreateGameObject("GameController")->AddComponent<AtlasManager>();
    }

    // The world holds the component; the tests use this pointer and do not delete it.
    AtlasManager* atlases = nullptr;
};

TEST_F(AtlasManagerTest, KeepsAnAtlasUntilReleased) {
    const auto first = atlases->GetAtlas("atl_ui");
    ASSERT_TRUE(first);
    EXPECT_EQ(fs::path(first->folder()), root_ / "atlas/atl_ui");

    // Kept: the files are not read again.
    Remove("atlas/atl_ui");
    // With the folder gone, a second read would give nothing, so the same pointer can only come
    // from the manager's table.
    EXPECT_EQ(atlases->GetAtlas("atl_ui"), first);

    // Released: the next request loads again, and a missing atlas is remembered as missing.
    atlases->ReleaseAtlas("atl_ui");
    EXPECT_FALSE(atlases->dic_myAtlas.contains("atl_ui"));
    // The variable first still holds the old atlas, and Resources shares an atlas while it lives.
    // An empty answer here shows that the release also ended that sharing and did not merely clear
    // the manager's own table.
    EXPECT_FALSE(atlases->GetAtlas("atl_ui"));
    Write("atlas/atl_ui/icon.svg", Svg(10, 10));
    // The files are back, yet the remembered miss still answers. Another release is needed before
    // the folder is looked at again.
    EXPECT_FALSE(atlases->GetAtlas("atl_ui"));
    atlases->ReleaseAtlas("atl_ui");
    const auto reloaded = atlases->GetAtlas("atl_ui");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, first);
}

// The second argument of GetAtlas marks an atlas as the stage atlas. The mark moves even if the
// atlas is already in the table, as the second request for "atl_ui" shows.
TEST_F(AtlasManagerTest, CachingFlagChoosesTheStageAtlas) {
    EXPECT_FALSE(atlases->GetStageAtlas());
    const auto ui = atlases->GetAtlas("atl_ui", false);
    EXPECT_FALSE(atlases->GetStageAtlas());
    EXPECT_EQ(atlases->GetAtlas("atl_ui", true), ui);
    EXPECT_EQ(atlases->GetStageAtlas(), ui);

    const auto items = atlases->GetAtlas("atl_items", true);
    EXPECT_EQ(atlases->GetStageAtlas(), items);
    // Neither a request without the flag nor SetAtlas touches the mark; SetAtlas just puts the
    // atlas in the table.
    atlases->GetAtlas("atl_ui");
    atlases->SetAtlas("atl_tamo_shop");
    EXPECT_TRUE(atlases->dic_myAtlas.contains("atl_tamo_shop"));
    EXPECT_EQ(atlases->GetStageAtlas(), items);

    // Releasing another atlas leaves the stage atlas; releasing the stage atlas clears it.
    atlases->ReleaseAtlas("atl_ui");
    EXPECT_EQ(atlases->GetStageAtlas(), items);
    atlases->ReleaseAtlas("atl_items");
    // The stage atlas is cleared and not replaced by another kept atlas, although "atl_tamo_shop"
    // is still in the table. Callers have to expect an empty result.
    EXPECT_FALSE(atlases->GetStageAtlas());
}

TEST_F(AtlasManagerTest, KeepsABackgroundSpriteUntilReleased) {
    const auto back = atlases->GetSpriteBackground("back_01");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "back_01");
    Remove("textures/background/back_01.svg");
    EXPECT_EQ(atlases->GetSpriteBackground("back_01"), back);
    atlases->ReleaseBackground("back_01");
    // The file was removed above, so the load after the release finds nothing, while the variable
    // back still owns the old sprite.
    EXPECT_FALSE(atlases->GetSpriteBackground("back_01"));
    // A sprite still in use keeps its pixels after the release.
    EXPECT_EQ(back->atlas().spriteCount(), 1u);
    // Atlases and backgrounds are separate tables.
    EXPECT_FALSE(atlases->GetSpriteBackground("atl_ui"));
    // Asking for a background under an atlas name must not load that atlas as a side effect.
    EXPECT_FALSE(atlases->dic_myAtlas.contains("atl_ui"));
}

TEST_F(AtlasManagerTest, ReleasingWhatIsNotKeptDoesNothing) {
    const auto ui = atlases->GetAtlas("atl_ui", true);
    const auto back = atlases->GetSpriteBackground("back_01");
    atlases->ReleaseAtlas("atl_items");
    // The names are crossed on purpose: a background's name goes to ReleaseAtlas and an atlas's
    // name to ReleaseBackground. Each release looks in its own table only.
    atlases->ReleaseAtlas("back_01");
    atlases->ReleaseBackground("atl_ui");
    atlases->ReleaseBackground("back_02");
    // One entry in each table shows that a release of an unknown name neither removes a neighbour
    // nor leaves an empty entry behind.
    EXPECT_EQ(atlases->dic_myAtlas.size(), 1u);
    EXPECT_EQ(atlases->dic_mySpriteBG.size(), 1u);
    EXPECT_EQ(atlases->GetStageAtlas(), ui);
    EXPECT_EQ(atlases->GetSpriteBackground("back_01"), back);
}

// The first manager stays the instance. A later copy goes away in one of two ways: in this test
// the object "AtlasManager" disappears whole, while the shared "GameController" loses just the
// extra component and keeps its FontManager.
TEST_F(AtlasManagerTest, ASecondCopyRemovesItselfAndSparesItsNeighbours) {
    EXPECT_EQ(AtlasManager::instance(), atlases);

    // As a reloaded scene brings them: built in one batch, awoken together.
    engine::Ref<AtlasManager> copy;
    // A Ref tests false once its target is destroyed, so it can be checked after the step, where a
    // plain pointer would dangle.
    engine::Ref<FontManager> neighbour;
    {
        // The batch ends with this block, so the objects are complete, with the neighbour in
        // place, before their components wake.
        engine::World::BuildBatch batch(world);
        world.CreateGameObject("AtlasManager")->AddComponent<AtlasManager>();
        engine::GameObject* shared = world.CreateGameObject("GameController");
        copy = shared->AddComponent<AtlasManager>();
        neighbour = shared->AddComponent<FontManager>();
    }
    // The checks come after a full step, by which time the copies are gone.
    world.Step(kFrame);

    EXPECT_EQ(AtlasManager::instance(), atlases);
    EXPECT_EQ(world.Find("AtlasManager"), nullptr);
    EXPECT_FALSE(copy);
    ASSERT_TRUE(neighbour);
    EXPECT_EQ(neighbour->gameObject().GetComponent<AtlasManager>(), nullptr);
}

// --- Fonts ---

class FontManagerTest : public AssetRootTest {
  protected:
    // The font files are in place before the manager is added and before the step that preloads
    // from them.
    void SetUp() override {
        AssetRootTest::SetUp();
        WriteDigitFont("numFont_0");
        WriteDigitFont("numFont_1");
        Write("font/main.json", "{\"files\": [\"" + kSystemFont.string() + "\"]}");
        fonts = world.CreateGameObject("GameController")->AddComponent<FontManager>();
    }

    FontManager* fonts = nullptr;
};

TEST_F(FontManagerTest, PreloadsTheScoreFontsBeforeTheFirstFrame) {
    // Adding the component loads nothing yet; the two score fonts arrive during the first step.
    // Tests that do not step start with an empty table.
    EXPECT_TRUE(fonts->dic_myFont.empty());
    world.Step(kFrame);
    ASSERT_TRUE(fonts->dic_myFont.contains("numFont_0"));
    ASSERT_TRUE(fonts->dic_myFont.contains("numFont_1"));
    const auto best = fonts->dic_myFont.at("numFont_0");
    ASSERT_TRUE(best);
    EXPECT_TRUE(best->isBitmap());

    // Deleting the folder proves that the answers below come from the table. numFont_1 was not
    // requested by hand before this, so only the preload can have put it there.
    Remove("font/bitmap");
    EXPECT_EQ(fonts->GetBitmapFont("numFont_0"), best);
    EXPECT_TRUE(fonts->GetBitmapFont("numFont_1"));
}

TEST_F(FontManagerTest, KeepsFontsByBareNameInOneTable) {
    EXPECT_EQ(FontManager::instance(), fonts);
    const auto main = fonts->GetFont(FontManager::kMainFont);
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->isBitmap());
    EXPECT_EQ(main->filePath(), kSystemFont.string());
    Remove("font/main.json");
    EXPECT_EQ(fonts->GetFont("main"), main);

    // One table for both kinds: whichever kind loaded a name first answers for it.
    const auto digits = fonts->GetBitmapFont("numFont_0");
    // GetFont normally looks elsewhere than the bitmap folder, but the table is asked first, and a
    // bitmap font comes back. Callers who need one kind have to check isBitmap().
    EXPECT_EQ(fonts->GetFont("numFont_0"), digits);
    EXPECT_EQ(fonts->GetBitmapFont("main"), main);

    // A missing font is remembered as missing.
    EXPECT_FALSE(fonts->GetFont("title"));
    Write("font/title.json", "{\"files\": [\"" + kSystemFont.string() + "\"]}");
    EXPECT_FALSE(fonts->GetFont("title"));
    // The three entries are "main", "numFont_0" and the remembered miss "title". The preloaded
    // "numFont_1" is not among them, as this test takes no step.
    EXPECT_EQ(fonts->dic_myFont.size(), 3u);
}

// --- Localised texts ---

class LocaleManagerTest : public AssetRootTest {
  protected:
    // No language is loaded here; texts come only after a test writes a file and calls LoadData.
    void SetUp() override {
        AssetRootTest::SetUp();
        locale = world.CreateGameObject("ManagerModules")->AddComponent<LocaleManager>();
    }
    // This is where the manager looks by default: its localeFileName is "locale", within the
    // folder "locale".
    void WriteLocale(const std::string& text) { Write("locale/locale.json", text); }
    std::string Text(LocaleID id) const { return locale->GetLocale(id); }

    LocaleManager* locale = nullptr;
};

TEST_F(LocaleManagerTest, TextsAreEmptyUntilALanguageIsLoaded) {
    WriteLocale(LocaleFile({Language("EN", Texts("en"))}));
    EXPECT_EQ(LocaleManager::instance(), locale);
    EXPECT_EQ(locale->localeFileName, "locale");
    // The file is already on disk, so empty texts show that nothing is read before LoadData.
    for (const std::string& text : AllTexts(*locale)) EXPECT_EQ(text, "");
    locale->LoadData(EnumExpression::LanguageType::EN);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "en0");
    EXPECT_EQ(Text(LocaleID::COMM_MOREGAMES), "en15");
}

TEST_F(LocaleManagerTest, TakesTheFirstEntryNamedExactlyLikeTheLanguage) {
    // The name is compared with its case, so "en" is no match for EN. Of the two "EN" entries the
    // earlier one is taken.
    WriteLocale(LocaleFile({Language("en", Texts("lower")), Language("EN", Texts("first")),
                            Language("EN", Texts("second")), Language("KO", Texts("ko"))}));
    locale->LoadData(EnumExpression::LanguageType::EN);
    // Entries are kept as the file lists them, the duplicate and the lower-case one included; the
    // choice among them is separate.
    EXPECT_EQ(locale->LocaleDatas.size(), 4u);
    ASSERT_TRUE(locale->currentLocaleData);
    EXPECT_EQ(Text(LocaleID::COMM_RESTART), "first1");
    EXPECT_EQ(Text(LocaleID::SHARE_RESULT), "first12");
    EXPECT_EQ(Text(LocaleID::LOCALE_MAX), "");
    // An id below zero or at the count gives an empty text instead of reading outside the list.
    EXPECT_EQ(Text(static_cast<LocaleID>(-1)), "");
    locale->LoadData(EnumExpression::LanguageType::KO);
    EXPECT_EQ(Text(LocaleID::COMM_HOME), "ko2");
}

TEST_F(LocaleManagerTest, ALanguageTheFileLacksKeepsThePreviousChoice) {
    WriteLocale(LocaleFile({Language("EN", Texts("en")), Language("KO", Texts("ko"))}));
    locale->LoadData(EnumExpression::LanguageType::CHS);
    // With no earlier choice there is nothing to keep, so the current data stays unset and texts
    // are empty.
    EXPECT_FALSE(locale->currentLocaleData);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "");

    locale->LoadData(EnumExpression::LanguageType::KO);
    locale->LoadData(EnumExpression::LanguageType::CHS);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "ko0");
    // An undeclared language value has no name and matches nothing, not even an entry without a name.
    WriteLocale(R"({"games": [{"locales": ["nameless"]}, {"languageID": "EN", "locales": ["en"]}]})");
    locale->LoadData(static_cast<EnumExpression::LanguageType>(9));
    // The file just read has no KO entry, yet its text is still there: the chosen entry must
    // outlive the list it came from.
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "ko0");
}

TEST_F(LocaleManagerTest, AShortListHasTextsOnlyForItsIds) {
    WriteLocale(LocaleFile({Language("JA", Texts("ja", 10))}));
    locale->LoadData(EnumExpression::LanguageType::JA);
    const std::vector<std::string> texts = AllTexts(*locale);
    for (int i = 0; i <= kLocaleCount; ++i) {
        // Ten texts cover ids 0 to 9: id 9 reads "ja9", and id 10 and up read empty.
        EXPECT_EQ(texts[i], i < 10 ? "ja" + std::to_string(i) : "") << "id " << i;
    }
}

// One list per language holds both kinds of text: the 16 listed ones first, then the captions.
// Caption i sits at index 16 + i.
TEST_F(LocaleManagerTest, ScreenCaptionsFollowTheListedTextsAndAListOfOnlyThoseReadsWhole) {
    struct Case {
        const char* name;
        int count;     // texts per language
        int captions;  // screen captions among them
    };
    // With three captions, ScreenTextIDs 0 to 2 read "en16" to "en18" and the next one is empty.
    // Text beyond the last caption is ignored.
    const Case cases[] = {
        {"the listed texts alone", kLocaleCount, 0},
        {"and three captions", kLocaleCount + 3, 3},
        {"and every caption", kLocaleCount + kScreenTextCount, kScreenTextCount},
        {"and one text too many", kLocaleCount + kScreenTextCount + 1, kScreenTextCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLocale(LocaleFile({Language("EN", Texts("en", c.count)), Language("KO", Texts("ko", c.count))}));
        // Two languages are read from the same file, so a wrong offset or a leftover from the
        // first one would show in the prefix.
        for (const auto& [language, prefix] : {std::pair{EnumExpression::LanguageType::EN, "en"},
                                               std::pair{EnumExpression::LanguageType::KO, "ko"}}) {
            locale->LoadData(language);
            const std::vector<std::string> texts = AllTexts(*locale);
            for (int i = 0; i < kLocaleCount; ++i) EXPECT_EQ(texts[i], prefix + std::to_string(i)) << i;
            EXPECT_EQ(texts[kLocaleCount], "") << "LOCALE_MAX has no text";
            const std::vector<std::string> captions = AllScreenTexts(*locale);
            for (int i = 0; i <= kScreenTextCount; ++i) {
                // The loop includes SCREENTEXT_MAX, which has to stay empty even when the list has
                // one text too many at exactly that index.
                const std::string expected = i < c.captions ? prefix + std::to_string(kLocaleCount + i) : "";
                EXPECT_EQ(captions[i], expected) << ToString(static_cast<ScreenTextID>(i));
            }
        }
    }

    // A label keeps its built-in caption where the file has none, and takes the file's where it has one.
    WriteLocale(LocaleFile({Language("EN", Texts("en", kLocaleCount + 1))}));
    locale->LoadData(EnumExpression::LanguageType::EN);
    const auto label = [&](LocaleText::Id id, const char* builtIn) {
        engine::GameObject* o = world.CreateGameObject("label");
        // Components added to an active object can wake at once. Kept inactive, the object gets
        // its built-in text and its id first, and LocaleText then wakes with both in place.
        o->SetActive(false);
        o->AddComponent<engine::Text>()->SetText(builtIn);
        o->AddComponent<LocaleText>()->id = id;
        o->SetActive(true);
        return o->GetComponent<engine::Text>()->text();
    };
    // The file has 17 texts, so index 16, the first caption, is the last one present.
    // COMM_SETTINGS lies beyond it and keeps its own caption, and the LocaleID label reads from
    // the listed part.
    EXPECT_EQ(label(ScreenTextID::COMM_TAPTOSTART, "Tap to start"), "en16");
    EXPECT_EQ(label(ScreenTextID::COMM_SETTINGS, "SETTINGS"), "SETTINGS");
    EXPECT_EQ(label(LocaleID::COMM_MOREGAMES, "More Games"), "en15");
}

TEST_F(LocaleManagerTest, ADamagedEntryCostsOnlyItself) {
    WriteLocale(R"({"games": [
        {"languageID": 1, "locales": ["number id"]},
        {"languageID": "EN", "locales": ["Paused", 7, null, "Continue"]},
        {"languageID": "KO"},
        {"languageID": "JA", "locales": "ポーズ"},
        "CHS"
    ]})");
    locale->LoadData(EnumExpression::LanguageType::EN);
    // Damaged entries stay in the list as well, so its size matches the file's five.
    EXPECT_EQ(locale->LocaleDatas.size(), 5u);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "Paused");
    // The number and the null become empty texts but keep their places; if they were dropped,
    // "Continue" would slide from id 3 to id 1.
    EXPECT_EQ(Text(LocaleID::COMM_RESTART), "");
    EXPECT_EQ(Text(LocaleID::COMM_CONTINUE), "Continue");

    // An entry with a name but no usable list can still be chosen. The language then counts as
    // loaded, with empty texts, and the texts of the one before do not shine through.
    for (const auto language : {EnumExpression::LanguageType::KO, EnumExpression::LanguageType::JA}) {
        locale->LoadData(language);
        ASSERT_TRUE(locale->currentLocaleData);
        EXPECT_EQ(locale->currentLocaleData->languageID, ToString(language));
        for (const std::string& text : AllTexts(*locale)) EXPECT_EQ(text, "");
    }
}

TEST_F(LocaleManagerTest, ReadsTheFileAnewFromTheConfiguredName) {
    WriteLocale(LocaleFile({Language("EN", Texts("old"))}));
    locale->LoadData(EnumExpression::LanguageType::EN);
    WriteLocale(LocaleFile({Language("EN", Texts("new"))}));
    // Same name, new content: LoadData reads the file again on each call and keeps no copy by
    // name.
    locale->LoadData(EnumExpression::LanguageType::EN);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "new0");

    // A .txt file serves as well, because the name is given without extension and goes through the
    // text loader.
    Write("locale/festival.txt", LocaleFile({Language("EN", Texts("festival"))}));
    locale->localeFileName = "festival";
    locale->LoadData(EnumExpression::LanguageType::EN);
    EXPECT_EQ(Text(LocaleID::COMM_PAUSE), "festival0");
    // Takes a resource path rather than a language and returns the raw text, whatever
    // localeFileName says at the moment. No file gives no value, which differs from an empty text.
    EXPECT_EQ(locale->LoadResourceTextfile("locale/locale"), LocaleFile({Language("EN", Texts("new"))}));
    EXPECT_FALSE(locale->LoadResourceTextfile("locale/nothing"));
}

TEST_F(LocaleManagerTest, ABadLocaleFileGivesEmptyTextsAndKeepsAnEarlierChoice) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file at all
        bool hasEnglish;                  // an "EN" entry that is chosen, if without texts
    };
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"empty", "", false},
        {"unparsable", R"({"games": [{"languageID": "EN", "locales": ["Paused")", false},
        {"not an object", R"([{"languageID": "EN", "locales": ["Paused"]}])", false},
        {"a string", R"("EN")", false},
        {"no list", "{}", false},
        {"list not an array", R"({"games": {"languageID": "EN", "locales": ["Paused"]}})", false},
        {"entries not objects", R"({"games": [1, "EN", null, []]})", false},
        {"language missing", LocaleFile({Language("KO", Texts("ko")), Language("CHT", Texts("cht"))}), false},
        {"no texts", R"({"games": [{"languageID": "EN"}]})", true},
        {"empty texts", LocaleFile({Language("EN", nlohmann::json::array())}), true},
        {"texts not a list", R"({"games": [{"languageID": "EN", "locales": "Paused"}]})", true},
    };
    const std::string good = LocaleFile({Language("EN", Texts("good"))});
    // Each case runs twice: on a manager with no language yet, then over a good choice. The first
    // shows what a bad file yields, the second what it leaves in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each case starts without a chosen language. The test goes through this
        // pointer and not instance(), since the fixture has a manager too.
        auto* fresh = world.CreateGameObject("ManagerModules")->AddComponent<LocaleManager>();
        // Clears the file of the case before; otherwise the "missing" case would read it.
        Remove("locale");
        if (c.file) WriteLocale(*c.file);
        fresh->LoadData(EnumExpression::LanguageType::EN);
        for (const std::string& text : AllTexts(*fresh)) EXPECT_EQ(text, "");

        // Over a language chosen from a good file, a bad file changes nothing unless it has the language.
        WriteLocale(good);
        fresh->LoadData(EnumExpression::LanguageType::EN);
        Remove("locale");
        if (c.file) WriteLocale(*c.file);
        fresh->LoadData(EnumExpression::LanguageType::EN);
        // COMM_HOME is id 2, so the good file gives "good2". Where the bad file still has an "EN"
        // entry, that entry replaces the good one and its lack of texts shows as empty.
        EXPECT_EQ(fresh->GetLocale(LocaleID::COMM_HOME), c.hasEnglish ? "" : "good2");
    }
}

// --- The packaged resources ---

constexpr EnumExpression::LanguageType kLanguages[] = {
    EnumExpression::LanguageType::EN, EnumExpression::LanguageType::CHT, EnumExpression::LanguageType::KO,
    EnumExpression::LanguageType::JA, EnumExpression::LanguageType::CHS,
};

// Runs against the real assets from the build's PIMOLY_ASSET_DIR, so these tests check the content
// of the files, where the fixtures above check the code that reads them.
class PackagedResourcesTest : public testing::Test {
  protected:
    // The packaged assets, whatever root an earlier test left behind.
    void SetUp() override {
        previousRoot_ = engine::Paths::AssetRoot();
        // Set before the managers are added, so whatever they load comes from the packaged root.
        engine::Paths::SetAssetRoot(PIMOLY_ASSET_DIR);
        locale = world.CreateGameObject("ManagerModules")->AddComponent<LocaleManager>();
        fonts = world.CreateGameObject("GameController")->AddComponent<FontManager>();
    }

    // The root is a setting of the whole process, so later tests would otherwise read from the
    // packaged assets.
    void TearDown() override { engine::Paths::SetAssetRoot(previousRoot_); }

    engine::World world;
    LocaleManager* locale = nullptr;
    FontManager* fonts = nullptr;

  private:
    std::string previousRoot_;
};

TEST_F(PackagedResourcesTest, EveryLanguageHasEveryText) {
    for (const auto language : kLanguages) {
        SCOPED_TRACE(ToString(language));
        locale->LoadData(language);
        // Together with the choice of each language by name, the equal count leaves no room for a
        // duplicate or an extra entry.
        ASSERT_EQ(locale->LocaleDatas.size(), std::size(kLanguages));
        ASSERT_TRUE(locale->currentLocaleData);
        EXPECT_EQ(locale->currentLocaleData->languageID, ToString(language));
        // The exact size matters because captions are found by position: one listed text too few
        // would shift each caption by one, and a check for empty texts would catch only the last.
        EXPECT_EQ(locale->currentLocaleData->locales.size(),
                  static_cast<size_t>(kLocaleCount + kScreenTextCount));
        const std::vector<std::string> texts = AllTexts(*locale);
        for (int i = 0; i < kLocaleCount; ++i) {
            const auto id = static_cast<LocaleID>(i);
            EXPECT_FALSE(texts[i].empty()) << ToString(id);
            // Only the result text is a format text, with exactly one placeholder.
            const size_t braces = std::count(texts[i].begin(), texts[i].end(), '{');
            const bool isFormat = id == LocaleID::SHARE_RESULT;
            EXPECT_EQ(braces, isFormat ? 1u : 0u) << ToString(id);
            if (isFormat) {
                // The brace count alone would accept another placeholder, so the text has to
                // contain {0} itself.
                EXPECT_NE(texts[i].find("{0}"), std::string::npos);
            }
        }
        const std::vector<std::string> captions = AllScreenTexts(*locale);
        for (int i = 0; i < kScreenTextCount; ++i) {
            const auto id = static_cast<ScreenTextID>(i);
            EXPECT_FALSE(captions[i].empty()) << ToString(id);
            // Captions are shown as they are, so a brace would appear on the screen.
            EXPECT_EQ(captions[i].find('{'), std::string::npos) << ToString(id);
        }
    }
}

TEST_F(PackagedResourcesTest, TheTextFontHasAGlyphForEveryText) {
    const auto main = fonts->GetFont(FontManager::kMainFont);
    ASSERT_TRUE(main);
    ASSERT_FALSE(main->isBitmap());
    // Lives outside the loops, so a font opened once serves the five languages; the test does not
    // close the fonts itself.
    engine::FontCache cache;
    // Both the game's main font and the engine's default font have to cover the texts.
    for (const std::string& path : {main->filePath(), std::string(engine::DefaultFontPath())}) {
        SCOPED_TRACE(path);
        TTF_Font* font = cache.Get(path, 24);
        ASSERT_NE(font, nullptr);
        for (const auto language : kLanguages) {
            locale->LoadData(language);
            std::vector<std::string> shown = AllTexts(*locale);
            const std::vector<std::string> captions = AllScreenTexts(*locale);
            shown.insert(shown.end(), captions.begin(), captions.end());
            for (const std::string& text : shown) {
                if (text.empty()) continue;  // the two counts
                // Collects the code points without a glyph, in decimal, so one failure names the
                // whole gap of a text and not just its first character.
                std::string missing;
                for (const char32_t c : engine::DecodeUtf8(text)) {
                    // A dialog's message breaks its lines there; no glyph is drawn for it.
                    if (c != U'\n' && !TTF_GlyphIsProvided32(font, c))
                        missing += " " + std::to_string(uint32_t{c});
                }
                EXPECT_EQ(missing, "") << ToString(language) << " " << text;
                // The lookup above goes character by character; this draws the whole text as well.
                // The caller owns the surface and has to free it, and the ASSERT leaves early only
                // when there is none.
                SDL_Surface* rendered =
                    TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
                ASSERT_NE(rendered, nullptr) << text;
                EXPECT_GT(rendered->w, 0);
                SDL_FreeSurface(rendered);
            }
        }
    }
}

TEST_F(PackagedResourcesTest, TheScoreFontsDrawADistance) {
    // The first step lets the manager preload the score fonts, as it does in the game before they
    // are drawn.
    world.Step(kFrame);
    for (const char* name : {FontManager::kScoreFontBest, FontManager::kScoreFontNormal}) {
        SCOPED_TRACE(name);
        const auto font = fonts->GetBitmapFont(name);
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->isBitmap());
        for (const char32_t c : engine::DecodeUtf8("0123456789,. M")) EXPECT_TRUE(font->Glyph(c)) << char(c);
        // The text has ten characters, and Glyphs drops those without a glyph, so ten glyphs mean
        // that none was lost.
        EXPECT_EQ(font->Glyphs("1,234.56 M").size(), 10u);
    }
}

}  // namespace
}  // namespace pimoly
