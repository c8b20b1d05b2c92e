// Packaged files through SDL streams, folder indexes in place of listings, and where the assets are found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/AssetFiles.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Makes a small valid image of the given pixel size, one filled rectangle, so the tests need no
// image files of their own.
std::string Svg(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"100%\" height=\"100%\" fill=\"#f80\"/></svg>";
}

// Gives each test a temporary folder of its own and removes it afterwards.
class AssetFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() /
               ("pimoly-asset-files-" + std::to_string(::getpid()) + "-" + info->name());
        // A leftover folder from a crashed run with the same process id would otherwise add files
        // to the listings.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Creates missing parent folders first, since opening a stream does not. The unnamed stream
    // closes at the end of its statement, so the file is complete when the path is returned.
    std::string Write(const std::string& relative, const std::string& text) {
        const fs::path file = dir_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Path(const std::string& relative) const { return (dir_ / relative).string(); }

    fs::path dir_;
};

TEST_F(AssetFilesTest, ReadsWholeFilesAndTellsFilesFromFolders) {
    std::string binary = "a\0b\r\nc";
    binary.push_back('\0');
    Write("bytes.bin", binary);
    Write("empty.txt", "");
    fs::create_directories(dir_ / "folder");

    EXPECT_EQ(AssetFiles::Read(Path("bytes.bin")), binary);
    EXPECT_EQ(AssetFiles::Read(Path("empty.txt")), std::string());  // empty, not missing
    EXPECT_EQ(AssetFiles::Read(Path("missing.txt")), std::nullopt);
    // An empty path gives the same result as a missing file.
    EXPECT_EQ(AssetFiles::Read(""), std::nullopt);
    EXPECT_TRUE(AssetFiles::IsFile(Path("empty.txt")));
    EXPECT_FALSE(AssetFiles::IsFile(Path("folder")));
    EXPECT_FALSE(AssetFiles::IsFile(Path("missing.txt")));
    EXPECT_TRUE(AssetFiles::IsFolder(Path("folder")));
    EXPECT_FALSE(AssetFiles::IsFolder(Path("empty.txt")));
}

// Builds one folder per row and compares what List returns: the names in the index if there is
// one, otherwise the files found on disk. Both ways give sorted names.
TEST_F(AssetFilesTest, AFoldersFilesComeFromItsIndexWhenItHasOneElseFromListingIt) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // written into the folder
        // nullopt writes no index, while an empty string writes an empty one. The two differ: the
        // last row has a.svg on disk, yet its empty index makes the list empty.
        std::optional<std::string> index;
        std::vector<std::string> listed;
    };
    // Sorting by byte puts B.png (0x42) before a.svg (0x61). In the CRLF row the carriage returns
    // and the blank line go and the second a.svg is merged, leaving two names from four lines.
    const std::vector<Case> cases = {
        {"listed, sorted by byte, subfolders left out",
         {"b.svg", "B.png", "a.svg", "sub/c.svg"},
         std::nullopt,
         {"B.png", "a.svg", "b.svg"}},
        // A phone package has the index and the files it names, and nothing to list.
        {"the index wins over what is there", {"a.svg", "stray.svg"}, "b.svg\na.svg\n", {"a.svg", "b.svg"}},
        {"CRLF lines, blank lines and doubles", {}, "a.svg\r\n\r\nb.svg\r\na.svg", {"a.svg", "b.svg"}},
        {"names that leave the folder are dropped",
         {},
         "../x.svg\nsub/y.svg\n..\n.\nz.svg\nindex.txt\n",
         {"z.svg"}},
        {"an empty index is an empty folder", {"a.svg"}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c refers to an element of the vector, so its address minus the start is the row number,
        // giving case-0, case-1 and so on.
        const std::string folder = std::string("case-") + std::to_string(&c - cases.data());
        // Needed for rows that write no files, whose folder would otherwise depend on the index
        // being written.
        fs::create_directories(dir_ / folder);
        for (const std::string& file : c.files) Write(folder + "/" + file, "x");
        if (c.index) Write(folder + "/" + AssetFiles::kIndexFile, *c.index);
        EXPECT_EQ(AssetFiles::List(Path(folder)), c.listed);
    }
    // A missing folder is told apart from an empty one, which gives an empty list.
    EXPECT_EQ(AssetFiles::List(Path("missing")), std::nullopt);
}

TEST_F(AssetFilesTest, AnAtlasLoadsTheImagesItsIndexNames) {
    // The asset roots are shared by the whole process. This keeps the present ones and puts them
    // back on leaving the test, even when an ASSERT returns early; it must therefore be created
    // before the roots are changed.
    struct RootsKept {
        std::string assets = Paths::AssetRoot();
        std::string generated = Paths::GeneratedAssetRoot();
        ~RootsKept() { Paths::SetAssetRoots(assets, generated); }
    } kept;
    Paths::SetAssetRoots(dir_.string(), dir_.string());
    Write("atlas/atl_index/red.svg", Svg(10, 10));
    Write("atlas/atl_index/blue.svg", Svg(20, 10));
    Write("atlas/atl_index/atlas.json", R"({"red": {"pivot": [0, 0]}})");
    // blue.svg is on disk but not named here, so the atlas ends up with one sprite, red.
    Write("atlas/atl_index/index.txt", "atlas.json\nred.svg\n");
    // A folder that is only an index, as Android's asset manager sees one.
    Write("textures/background/index.txt", "back_07.svg\n");

    const auto atlas = Resources::LoadAtlas("atlas/atl_index");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 1u);
    ASSERT_TRUE(atlas->Get("red"));
    EXPECT_FLOAT_EQ(atlas->Get("red")->pivot().x, 0.0f);
    EXPECT_FALSE(atlas->Get("blue"));
    // A folder counts as found when it holds nothing but its index.
    EXPECT_FALSE(Resources::FindFolder("textures/background").empty());
    EXPECT_FALSE(Resources::LoadSprite("textures/background/back_07"));  // named but not packaged
}

// PIMOLY_ASSETS set for one case and restored after it.
class AssetsVariable {
  public:
    // nullopt removes the variable for the case, which is not the same as setting it to an empty
    // text.
    explicit AssetsVariable(const std::optional<std::string>& value) {
        // Copied into a string, because the pointer from getenv may become invalid once the
        // variable is changed.
        if (const char* old = std::getenv(Paths::kAssetsVariable)) previous_ = old;
        if (value) {
            setenv(Paths::kAssetsVariable, value->c_str(), 1);
        } else {
            unsetenv(Paths::kAssetsVariable);
        }
    }
    ~AssetsVariable() {
        if (previous_) {
            setenv(Paths::kAssetsVariable, previous_->c_str(), 1);
        } else {
            unsetenv(Paths::kAssetsVariable);
        }
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    AssetsVariable(const AssetsVariable&) = delete;
    AssetsVariable& operator=(const AssetsVariable&) = delete;

  private:
    // Empty when the variable was not set before; the destructor then removes it.
    std::optional<std::string> previous_;
};

// Checks the order in which LocateAssets looks: the folder given, then the variable, then the
// marker beside the executable. A source that is present but has no assets ends the search with an
// error instead of falling through to the next.
TEST_F(AssetFilesTest, TheAssetsAreTheFolderGivenElseTheVariableElseTheBuildTreesMarker) {
    const std::string installed = (dir_ / "installed").string();
    // The locale file is what makes this folder pass as an asset folder; the empty one next to it
    // has none and is refused.
    Write("installed/locale/locale.json", R"({"games": []})");
    const std::string empty = (dir_ / "empty").string();
    fs::create_directories(empty);
    struct Case {
        const char* name;
        std::string given;
        std::optional<std::string> variable;
        std::optional<std::string> assets;  // nullopt: not found
        // A folder that is given or named by the variable serves as both roots; in the build tree
        // the generated assets have a root of their own.
        std::string generated;
        std::string errorNames;  // what the error line must name
    };
    const std::vector<Case> cases = {
        {"the folder given", installed, empty, installed, installed, ""},
        {"the variable", "", installed, installed, installed, ""},
        {"a trailing slash is dropped", installed + "/", std::nullopt, installed, installed, ""},
        {"a folder given without assets is refused, not passed over", empty, installed, std::nullopt, "",
         empty + " (from --assets)"},
        {"so is the variable's", "", empty, std::nullopt, "", empty + " (from PIMOLY_ASSETS)"},
        // This test runs from the build tree, whose marker names the source tree's and the generated assets.
        {"the marker next to the executable", "", std::nullopt, PIMOLY_ASSET_DIR, PIMOLY_GENERATED_ASSET_DIR,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the variable is restored before the next row, also
        // when the pass ends with continue.
        AssetsVariable variable(c.variable);
        std::string error;
        const auto found = Paths::LocateAssets(c.given, &error);
        if (!c.assets) {
            EXPECT_FALSE(found);
            // The error must name the refused folder and where it came from, and the next check
            // keeps it to a single line.
            EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(found) << error;
        EXPECT_EQ(found->assets, *c.assets);
        EXPECT_EQ(found->generated, c.generated);
    }
}

}  // namespace
}  // namespace engine
