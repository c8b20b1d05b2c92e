// The window's renderer choice, the command line of measurement runs, and the authority the game trusts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Options.h"
#include "platform/app/RendererChoice.h"

namespace {

using engine::RendererChoice;
using engine::RendererOption;
using Kind = RendererChoice::Kind;

// Runs tables of inputs through the renderer choice, the command line parser and the choice of
// certificate bundle, and compares the results exactly. The renderer test passes the driver name
// and the environment flag as plain arguments, so it needs no window or GL. The command line test
// goes through Parse, which builds the argv that ParseCommandLine reads. The certificate test
// depends on real files and environment variables, so it fills a temporary folder and sets
// XDG_DATA_HOME and HOME through ScopedEnv, which restores them after each row.
TEST(RendererChoice, TableOfOptionEnvironmentAndGlDriver) {
    struct Case {
        RendererOption option;
        bool renderDriverSet;
        const char* glRenderer;
        Kind kind;
        const char* reason;
    };
    // The telling word may stand in the middle of the name or in capitals, as in the SWRAST row,
    // and the reason has to repeat the name as given. The last three rows pair a driver name with
    // a result it would not lead to, which shows that the name no longer counts once the option or
    // the environment has settled the choice.
    const Case cases[] = {
        // A software rasteriser is slower than SDL's own software renderer.
        {RendererOption::Auto, false, "llvmpipe (LLVM 15.0.6, 256 bits)", Kind::Software,
         "GL is llvmpipe (LLVM 15.0.6, 256 bits), a software rasteriser"},
        {RendererOption::Auto, false, "Gallium 0.4 on softpipe", Kind::Software,
         "GL is Gallium 0.4 on softpipe, a software rasteriser"},
        {RendererOption::Auto, false, "Mesa X11 SWRAST", Kind::Software,
         "GL is Mesa X11 SWRAST, a software rasteriser"},
        {RendererOption::Auto, false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Kind::Accelerated,
         "GL is Mesa Intel(R) UHD Graphics 620 (KBL GT2)"},
        {RendererOption::Auto, false, "", Kind::Accelerated, "no GL renderer to probe"},
        // The environment's driver wins over the automatic choice, the player's option over both.
        {RendererOption::Auto, true, "llvmpipe", Kind::SdlDefault, "SDL_RENDER_DRIVER is set"},
        {RendererOption::Software, true, "NVIDIA GeForce", Kind::Software, "--renderer software"},
        {RendererOption::Accelerated, false, "llvmpipe", Kind::Accelerated, "--renderer accelerated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glRenderer);
        const RendererChoice choice = engine::ChooseRenderer(c.option, c.renderDriverSet, c.glRenderer);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.reason, c.reason);
    }
    // A probe is needed where its answer can change the result: with Auto and SDL_RENDER_DRIVER
    // set the kind is SdlDefault whatever GL reports.
    EXPECT_TRUE(engine::NeedsGlProbe(RendererOption::Auto, false));
    EXPECT_FALSE(engine::NeedsGlProbe(RendererOption::Auto, true));
    EXPECT_FALSE(engine::NeedsGlProbe(RendererOption::Software, false));
    EXPECT_EQ(
        engine::DescribeRendererChoice({Kind::Software, "GL is llvmpipe, a software rasteriser"}, "software"),
        "renderer: software (GL is llvmpipe, a software rasteriser; SDL driver software)");
}

// Takes args by value so that the program name can go in front, where argv[0] belongs; Parse({})
// therefore passes an argc of 1. The pointers lead into args, which dies on return, so the options
// must hold copies of their text. No null pointer ends argv: the parser has to go by argc.
engine::ParsedOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "pimoly");
    std::vector<const char*> argv;
    // The reference matters: c_str() of a loop copy would dangle after its turn.
    for (const auto& a : args) argv.push_back(a.c_str());
    return engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, RendererAndMeasurementOptions) {
    auto parsed =
        Parse({"--renderer", "software", "--autopilot", "--frames", "1800", "--quit-after", "45.5"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->renderer, RendererOption::Software);
    EXPECT_TRUE(parsed.options->autopilot);
    EXPECT_EQ(parsed.options->quitAfterFrames, 1800);
    EXPECT_EQ(parsed.options->quitAfterSeconds, 45.5);
    EXPECT_FALSE(parsed.options->mixer);

    // The memory benchmarks count decoded sounds through the mixer.
    parsed = Parse({"--headless", "-", "--mixer"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->mixer);

    parsed = Parse({"--record", "session.txt", "--final-dump", "dump.json"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->recordScript, "session.txt");
    EXPECT_EQ(parsed.options->finalDump, "dump.json");

    parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->renderer, RendererOption::Auto);
    EXPECT_FALSE(parsed.options->MeasurementRun());

    // Unknown, missing and out-of-range values come first, then options that exclude each other.
    // "nan" has a row because number parsers accept it and a test such as value <= 0 is false for
    // it.
    const std::vector<std::vector<std::string>> rejected = {
        {"--renderer", "opengl"},
        {"--renderer"},
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--quit-after", "-1"},
        {"--quit-after", "nan"},
        {"--headless", "-", "--autopilot"},
        {"--record"},
        {"--headless", "-", "--record", "session.txt"},
        {"--record", "session.txt", "--autopilot"},
        {"--final-dump"},
    };
    for (const auto& args : rejected) {
        SCOPED_TRACE(args.front());
        parsed = Parse(args);
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.error.empty());
    }
}

// Sets or unsets an environment variable while alive, then puts back what was there.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied before the variable changes, because setenv and unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that was unset is unset again, not left empty, since the two can mean different
    // things to the code that reads it.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Not owned: the name must outlive this object, as the string literals used below do.
    const char* name_;
    std::optional<std::string> old_;
};

// An installed game finds the authority its local backend made, and only for that backend.
TEST(CaBundle, GivenThenBuiltThenTheLocalBackendsOwn) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("pimoly-ca-" + std::to_string(::getpid()));
    const fs::path xdg = root / "xdg", home = root / "home";
    const std::string xdgCa = (xdg / "pimoly/server/ca.pem").string();
    const std::string homeCa = (home / ".local/share/pimoly/server/ca.pem").string();
    // Both files exist for every row, so the rows test which place is preferred, not merely which
    // file is there. The text is no real certificate: the choice may not depend on reading one.
    for (const std::string& ca : {xdgCa, homeCa}) {
        fs::create_directories(fs::path(ca).parent_path());
        std::ofstream(ca) << "a certificate";
    }
    const fs::path empty = root / "empty";
    fs::create_directories(empty);
    const std::string local = "https://127.0.0.1:8443";

    const struct {
        const char* what;
        std::optional<std::string> given;
        std::string built, url;
        std::optional<std::string> xdg, home;
        std::string expected;
    } kCases[] = {
        {"--ca wins", "mine.pem", "built.pem", local, xdg.string(), home.string(), "mine.pem"},
        {"then the build's setting", std::nullopt, "built.pem", local, xdg.string(), home.string(),
         "built.pem"},
        {"then the server's, in XDG_DATA_HOME", std::nullopt, "", local, xdg.string(), home.string(), xdgCa},
        {"or under HOME", std::nullopt, "", local, std::nullopt, home.string(), homeCa},
        {"a relative XDG_DATA_HOME is not one", std::nullopt, "", local, "xdg", home.string(), homeCa},
        {"none made yet: the system's", std::nullopt, "", local, empty.string(), empty.string(), ""},
        {"another server: the system's", std::nullopt, "", "https://games.example", xdg.string(),
         home.string(), ""},
        {"another port: the system's", std::nullopt, "", "https://127.0.0.1:9443", xdg.string(),
         home.string(), ""},
    };
    for (const auto& c : kCases) {
        // Both objects end with the loop body, so the next row starts from the process's own
        // environment.
        const ScopedEnv xdgVariable("XDG_DATA_HOME", c.xdg);
        const ScopedEnv homeVariable("HOME", c.home);
        EXPECT_EQ(engine::ChooseCaBundle(c.given, c.built, c.url), c.expected) << c.what;
    }
    fs::remove_all(root);
}

}  // namespace
