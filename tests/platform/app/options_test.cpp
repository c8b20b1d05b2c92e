// The window's renderer choice and the command line of measurement runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Options.h"
#include "platform/app/RendererChoice.h"

namespace {

using engine::RendererChoice;
using engine::RendererOption;
using Kind = RendererChoice::Kind;

// Each row gives ChooseRenderer an option, whether SDL_RENDER_DRIVER is set and a GL renderer
// name, and expects both the kind and the full reason text. The rows fix the order of precedence:
// an explicit option decides first, then the environment's driver, and only then the GL name.
TEST(RendererChoice, TableOfOptionEnvironmentAndGlDriver) {
    struct Case {
        RendererOption option;
        bool renderDriverSet;
        // The empty string stands for a machine where no GL name could be read; the automatic
        // choice is then Accelerated.
        const char* glRenderer;
        Kind kind;
        const char* reason;
    };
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
    // Asking GL for its name is needed only when that name can change the answer, which is with
    // Auto and no driver set in the environment.
    EXPECT_TRUE(engine::NeedsGlProbe(RendererOption::Auto, false));
    EXPECT_FALSE(engine::NeedsGlProbe(RendererOption::Auto, true));
    EXPECT_FALSE(engine::NeedsGlProbe(RendererOption::Software, false));
    // The log line is put together from the kind, the reason and, as the second argument, the name
    // of the SDL driver.
    EXPECT_EQ(
        engine::DescribeRendererChoice({Kind::Software, "GL is llvmpipe, a software rasteriser"}, "software"),
        "renderer: software (GL is llvmpipe, a software rasteriser; SDL driver software)");
}

// Builds an argc/argv pair around the given arguments. The pointers in argv refer to the strings
// in args, which lives until the parser has returned. No null pointer follows the last argument,
// so argc alone marks the end.
engine::ParsedOptions Parse(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, because inserting into the vector
    // moves its strings.
    args.insert(args.begin(), "pimoly");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return engine::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, RendererAndMeasurementOptions) {
    auto parsed =
        Parse({"--renderer", "software", "--autopilot", "--frames", "1800", "--quit-after", "45.5"});
    // Stops the test before the empty options are dereferenced, and prints the parser's message.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->renderer, RendererOption::Software);
    EXPECT_TRUE(parsed.options->autopilot);
    EXPECT_EQ(parsed.options->quitAfterFrames, 1800);
    // 45.5 has an exact binary form, so plain equality is enough here.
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

    // With the program name alone the parse succeeds, leaving the automatic renderer and no
    // measurement run.
    parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->renderer, RendererOption::Auto);
    EXPECT_FALSE(parsed.options->MeasurementRun());

    // Covers unknown and missing values, a count of zero, text for a number, and options that
    // exclude each other. "nan" has its own row because it is false in every ordering comparison,
    // so a check for values below zero would let it through.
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
        // A refused command line yields no options at all, and a message to show.
        EXPECT_FALSE(parsed.options);
        EXPECT_FALSE(parsed.error.empty());
    }
}

}  // namespace
