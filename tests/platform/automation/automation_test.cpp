// The automation interface, against the real executable and in process.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <SDL_image.h>

#include "platform/Paths.h"
#include "platform/automation/ScriptArguments.h"
#include "platform/render/SdlHandles.h"
#include "support/HeadlessGame.h"

namespace {

// The exit code, or -1 for a run that did not exit by itself, together with whatever the
// redirection sent to the pipe.
struct ProcessResult {
    int status;
    std::string out;
};

// The real executable in its own start scene; what the run prints goes to the result, `redirect` says
// where (by default both streams).
ProcessResult RunExe(const std::string& arguments, const std::string& script,
                     const std::string& redirect = "2>&1") {
    // Named by process id so that parallel test processes stay apart. It is removed again below,
    // so each run starts with no saved data from the one before.
    const auto dir = std::filesystem::temp_directory_path() / ("pimoly-exe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto scriptPath = dir / "script.txt";
    std::ofstream(scriptPath) << script;
    // The shell splits this text, which is what makes the redirection work, so the arguments have
    // to be written as shell words. The server option points at the local machine.
    const std::string cmd = std::string(PIMOLY_EXE) + " --headless " + scriptPath.string() + " --data-dir " +
                            (dir / "data").string() + " --server https://127.0.0.1:" +
                            std::to_string(testsupport::ClosedLoopbackPort()) + " " + arguments + " " +
                            redirect;
    ProcessResult result{0, {}};
    FILE* pipe = popen(cmd.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) result.out.append(buffer.data(), n);
    // The child is waited for only after its output has been read to the end; waiting earlier
    // could hang both sides once the pipe is full.
    const int raw = pclose(pipe);
    // A process ended by a signal has no exit code. The -1 keeps it apart from the 0 and the 2
    // that tests ask for.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove_all(dir);
    return result;
}

TEST(Automation, DumpReportsTheEngineKeysInOrder) {
    engine::AppOptions options;
    options.seed = 7;
    testsupport::HeadlessGame game(options, "demo");
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_TRUE(game.Run("frames 30"));
    ASSERT_TRUE(game.Run("dump"));
    // The ordered type keeps keys as they were written. The plain json type sorts them, which
    // would make the order check below meaningless.
    const auto dump = nlohmann::ordered_json::parse(game.TakeOutput());
    std::vector<std::string> keys;
    for (const auto& item : dump.items()) keys.push_back(item.key());
    // Every key in the documented order; the game's keys read null in a scene without the game.
    EXPECT_EQ(
        keys,
        (std::vector<std::string>{
            "frame",    "time",           "realTime",  "timeScale",  "scene",    "status",   "ingameState",
            "score",    "bestScore",      "bestBlock", "coins",      "retryCnt", "shield",   "skin",
            "owned",    "runner",         "map",       "screens",    "popups",   "gameList", "dialog",
            "signedIn", "servicesScreen", "houseAd",   "dailyBonus", "sounds",   "music",    "analytics",
            "urls",     "reports",        "labels"}));
    EXPECT_TRUE(dump["status"].is_null());
    EXPECT_EQ(dump["frame"], 30);
    // Thirty frames at 60 a second.
    EXPECT_NEAR(dump["realTime"].get<double>(), 0.5, 1e-9);
    EXPECT_EQ(dump["scene"], "demo");
    EXPECT_EQ(dump["music"], "demo_music");
}

TEST(AutomationExe, ALineNotUnderstoodNamesItselfAndFailsTheRun) {
    // The script line to refuse and a piece of the message it must bring, either from the usage
    // text or from the exact reason.
    struct Case {
        const char* line;
        const char* mentions;
    };
    for (const Case& c :
         {Case{"jump now", "jump now"}, Case{"frames many", "frames N"},
          Case{"key enterprise", "unknown key"}, Case{"answer OK", "no dialog"},
          Case{"click nowhere/at/all", "no object"}, Case{"clock yesterday", "not a local time"},
          Case{"seconds 3.6e7", "S must be above 0 and at most 86400"},
          // A control byte in the line is shown, not sent to the terminal.
          Case{"seconds 1\a",
               "\"seconds 1\\x07\": usage: seconds S: S must be a decimal number, not \"1\\x07\""},
          Case{"seed 3", "only at the head"}, Case{"frame -1", "frame SECONDS"},
          Case{"frame 0x1p3", "frame SECONDS"}, Case{"focus maybe", "focus lost|gained"},
          Case{"press 1", "press|release|move X Y"}, Case{"press 1 1e30", "press|release|move X Y"},
          Case{"keydown tab", "keydown|keyup"}, Case{"size 0x10", "size WxH"}}) {
        const auto r = RunExe("", std::string("frames 1\n") + c.line + "\ndump\n");
        EXPECT_NE(r.status, 0) << c.line;
        EXPECT_NE(r.out.find("line 2"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\"frame\""), std::string::npos) << "the run stops at the bad line";
        EXPECT_EQ(r.out.find('\a'), std::string::npos) << r.out;
    }
}

// The order of the redirections matters: the errors are sent to the pipe first, and only then does
// standard output move to the device. The other way round both would end up on the device and the
// message would be lost.
TEST(AutomationExe, OutputThatCannotBeWrittenFailsTheRun) {
    // Standard output onto a full device, the errors to the pipe.
    const auto r = RunExe("", "frames 1\ndump\nframes 1\n", "2>&1 >/dev/full");
    EXPECT_EQ(r.status, 2) << r.out;
    // The dump is named and not the line after it, so a failed write is noticed at the line that
    // caused it.
    EXPECT_NE(r.out.find("line 2: \"dump\": the output could not be written"), std::string::npos) << r.out;
}

// A replayed window session: its head set before start-up, frames of the lengths it gives, and a final
// dump at exit that is the state a dump line shows there.
TEST(AutomationExe, ReplayedFramesRunTheirLengthsAndTheFinalDumpIsTheLastState) {
    // Kept outside the folder RunExe works in, because that one is deleted before RunExe returns.
    const auto finalDump =
        std::filesystem::temp_directory_path() / ("pimoly-final-" + std::to_string(::getpid()) + ".json");
    const auto r = RunExe("--final-dump " + finalDump.string(),
                          "# head\nseed 3\nsize 960x720\nclock 2026-12-22T19:30:00\n"
                          "move 10 20\npress 10 20\nframe 0.5\nrelease 10 20\nframe 0.25\ndump\n");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(finalDump);
    std::string written;
    // The final dump is written as a single line, so one read gets the whole of it.
    std::getline(in, written);
    std::filesystem::remove(finalDump);
    // The script prints nothing but its one dump, so the complete output parses as a single JSON
    // value.
    const auto dump = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(dump["frame"], 2);
    // Two frames of 0.5 and 0.25 s: replayed frames take the length they are given and not a fixed
    // sixtieth of a second.
    EXPECT_DOUBLE_EQ(dump["realTime"].get<double>(), 0.75);
    // The dump line took the sounds since the start; otherwise the two are the same state.
    auto atExit = nlohmann::ordered_json::parse(written);
    EXPECT_TRUE(atExit["sounds"].empty()) << written;
    atExit["sounds"] = dump["sounds"];
    EXPECT_EQ(atExit, dump);

    // A value that cannot be used is refused in the head of a script as well, and reported by its
    // line number like a command.
    const auto bad = RunExe("", "seed 3\nlang XX\nframe 0.5\n");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.out.find("line 2"), std::string::npos) << bad.out;
}

TEST(AutomationExe, BadCommandLineIsRefusedWithUsage) {
    for (const char* args : {"--size 12", "--lang XX", "--clock tomorrow", "--seed -1", "--bogus"}) {
        const auto r = RunExe(args, "quit\n");
        EXPECT_EQ(r.status, 2) << args;
        // Output that cannot be written also exits with 2, so the usage text is what shows that
        // the arguments were refused.
        EXPECT_NE(r.out.find("usage:"), std::string::npos) << args << ": " << r.out;
    }
}

TEST(AutomationExe, SameSeedAndScriptGiveTheSameRun) {
    // Mixes frames, pointer, key and elapsed time before the dump, so a difference in how any of
    // them is handled would show in the compared text.
    const std::string script = "frames 10\ntap\nframes 20\nkey space\nseconds 1\ndump\n";
    const auto a = RunExe("--seed 3", script);
    const auto b = RunExe("--seed 3", script);
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
}

TEST(Automation, TapAndSpaceMakeTheDemoJumpAndSoundIsRecorded) {
    testsupport::HeadlessGame game({}, "demo");
    ASSERT_TRUE(game.ok()) << game.error();
    ASSERT_TRUE(game.Run("frames 5"));
    game.Dump();  // drop the sounds so far
    ASSERT_TRUE(game.Run("tap"));
    // Sixty frames put one second of game time between the two inputs, and both must count as
    // jumps.
    ASSERT_TRUE(game.Run("frames 60"));
    ASSERT_TRUE(game.Run("key space"));
    // Two entries of the same name: the list keeps one for each time the sound was started.
    const auto dump = game.Dump();
    EXPECT_EQ(dump["sounds"], (nlohmann::json{"demo_jump", "demo_jump"}));
    game.Run("object txt_jumps");
    const auto label = nlohmann::json::parse(game.TakeOutput());
    EXPECT_EQ(label["text"], "Jumps: 2");
}

TEST(Automation, ClockCommandsSetAndAdvanceTheWallClock) {
    testsupport::HeadlessGame game({}, "demo");
    ASSERT_TRUE(game.ok());
    ASSERT_TRUE(game.Run("clock 2026-12-31T23:59:30"));
    ASSERT_TRUE(game.Run("seconds 10"));
    ASSERT_TRUE(game.Run("clock +30"));
    const auto now = game.world().clock().Now();
    // Running 10 s of frames moves the wall clock from 23:59:30 to 23:59:40, and the jump of 30 s
    // carries it to 00:00:10, over the day, the month and the year.
    EXPECT_EQ(now.ToIso(), "2027-01-01T00:00:10");
}

TEST(Automation, ObjectAndTreeDescribeTheScene) {
    testsupport::HeadlessGame game({}, "demo");
    ASSERT_TRUE(game.ok());
    ASSERT_TRUE(game.Run("object ground/block_0"));
    const auto block = nlohmann::json::parse(game.TakeOutput());
    EXPECT_EQ(block["path"], "ground/block_0");
    EXPECT_EQ(block["activeInHierarchy"], true);
    EXPECT_EQ(block["sprite"], "block");
    ASSERT_TRUE(game.Run("tree tamo"));
    const auto tree = nlohmann::json::parse(game.TakeOutput());
    // JSON arrays compare in order, so the components must be listed in this sequence too.
    EXPECT_EQ(tree["components"], (nlohmann::json{"SpriteRenderer", "DemoJumper"}));
    // An object that cannot be found makes the command fail; it does not print an empty
    // description.
    EXPECT_FALSE(game.Run("object no/such/thing"));
}

TEST(Automation, ScreenshotWritesAPngOfTheFrame) {
    testsupport::HeadlessGame game({}, "demo");
    ASSERT_TRUE(game.ok());
    const auto shot = [](const std::string& name) {
        return std::filesystem::temp_directory_path() /
               ("pimoly-shot-" + std::to_string(::getpid()) + "-" + name + ".png");
    };
    // Converts to four bytes a pixel in one fixed order, which the comparison below relies on. An
    // unreadable file comes back as null and is caught by the assertions.
    const auto load = [](const std::filesystem::path& path) {
        engine::SurfacePtr loaded(IMG_Load(path.string().c_str()));
        return engine::SurfacePtr(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0)
                                         : nullptr);
    };
    // Compares row by row, because pitch may be larger than width x 4 and the padding bytes at the
    // end of a row have no defined content.
    const auto same = [](const SDL_Surface& a, const SDL_Surface& b) {
        if (a.w != b.w || a.h != b.h) return false;
        for (int y = 0; y < a.h; ++y) {
            if (std::memcmp(static_cast<const Uint8*>(a.pixels) + y * a.pitch,
                            static_cast<const Uint8*>(b.pixels) + y * b.pitch, static_cast<size_t>(a.w) * 4))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(game.Run("frames 2"));
    ASSERT_TRUE(game.Run("screenshot " + shot("first").string())) << game.lastError();
    EXPECT_GT(std::filesystem::file_size(shot("first")), 1000u);
    // The second shot of the frame reuses the first one's image and textures, and draws the same.
    ASSERT_TRUE(game.Run("screenshot " + shot("again").string())) << game.lastError();
    const auto first = load(shot("first"));
    const auto again = load(shot("again"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(again, nullptr);
    // The picture has the size of the game's screen, which the narrow shot further down changes
    // and checks again.
    EXPECT_EQ(first->w, game.world().screen().width());
    EXPECT_EQ(first->h, game.world().screen().height());
    EXPECT_TRUE(same(*first, *again));

    // Another screen shape gets an image of its own size.
    game.world().screen().SetWindowSize(480, 640);
    ASSERT_TRUE(game.Run("frames 1"));
    ASSERT_TRUE(game.Run("screenshot " + shot("narrow").string())) << game.lastError();
    const auto narrow = load(shot("narrow"));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->w, 480);
    EXPECT_EQ(narrow->h, 640);

    // The parent folder is never created, so opening the file fails and the system's own reason
    // must reach the message.
    const auto nowhere = std::filesystem::temp_directory_path() / "pimoly-no-such-folder" / "shot.png";
    EXPECT_FALSE(game.Run("screenshot " + nowhere.string()));
    EXPECT_EQ(game.lastError(), "cannot write " + nowhere.string() + ": No such file or directory");
    // A device is no file to put a picture in, and it stays what it was.
    EXPECT_FALSE(game.Run("screenshot /dev/full"));
    EXPECT_EQ(game.lastError(), "cannot write /dev/full: not a regular file");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    for (const char* name : {"first", "again", "narrow"}) std::filesystem::remove(shot(name));
}

}  // namespace

namespace {

TEST(Automation, MissingSpritesDrawAVisiblePlaceholderAndNothingCrashes) {
    // Restored however the test ends, so later tests see the packaged assets.
    struct AssetRootGuard {
        std::string previous = engine::Paths::AssetRoot();
        // The guard is declared before the game, so the game is gone by the time the old root
        // comes back.
        ~AssetRootGuard() { engine::Paths::SetAssetRoot(previous); }
    } guard;
    const auto empty = std::filesystem::temp_directory_path() / "pimoly-no-assets";
    std::filesystem::create_directories(empty);
    // Has to come before the game is built, so that its scene starts out with no images to find.
    engine::Paths::SetAssetRoot(empty.string());
    {
        testsupport::HeadlessGame game({}, "demo");
        ASSERT_TRUE(game.ok());
        const auto path = std::filesystem::temp_directory_path() /
                          ("pimoly-placeholder-" + std::to_string(::getpid()) + ".png");
        ASSERT_TRUE(game.Run("frames 3"));
        ASSERT_TRUE(game.Run("screenshot " + path.string())) << game.lastError();
        SDL_Surface* shot = IMG_Load(path.string().c_str());
        ASSERT_NE(shot, nullptr);
        // In this format the bytes in memory run red, green, blue, alpha on any byte order, so
        // p[0] to p[2] below can be read directly.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        int magenta = 0;
        const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y) {
            for (int x = 0; x < rgba->w; ++x) {
                // Rows are pitch bytes apart, which can be more than width x 4.
                const uint8_t* p = pixels + y * rgba->pitch + x * 4;
                // Strong red and blue with little green. The margins leave room for small colour
                // differences.
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) ++magenta;
            }
        }
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(shot);
        std::filesystem::remove(path);
        EXPECT_GT(magenta, 1000) << "the missing ground and runner sprites show as placeholders";
        game.Run("object tamo");
        // The renderer still reports the sprite it was given, although no image was found for it.
        EXPECT_EQ(nlohmann::json::parse(game.TakeOutput())["sprite"], "tamo");
    }
}

}  // namespace

namespace {

using engine::ArgumentRange;

TEST(ScriptArguments, NumbersArePlainDecimalsInsideTheirRange) {
    // The third value leaves the lower bound itself out, so 0 is refused here while 86400 is
    // accepted. The range below does without it and takes both of its ends.
    const ArgumentRange positive{0.0, 86400.0, true};
    const ArgumentRange around{-10.0, 10.0};
    struct Case {
        const char* text;
        ArgumentRange range;
        double value;       // when accepted
        const char* error;  // part of the reason, or null when accepted
    };
    // Text that is a number but does not fit gets the range message, even beyond what a double can
    // hold: 1e999 is too large and 1e-999, which shrinks to zero, is not above 0. Text in another
    // notation, such as hex, inf, a leading plus or a trailing space, gets the decimal message.
    // Minus zero counts as zero: fine from -10 to 10, refused above 0.
    const Case cases[] = {
        {"1", positive, 1.0, nullptr},
        {"0.5", positive, 0.5, nullptr},
        {".5", positive, 0.5, nullptr},
        {"5.", positive, 5.0, nullptr},
        {"2.5e3", positive, 2500.0, nullptr},
        {"1E-2", positive, 0.01, nullptr},
        {"86400", positive, 86400.0, nullptr},
        {"-10", around, -10.0, nullptr},
        {"10", around, 10.0, nullptr},
        {"-0", around, 0.0, nullptr},
        {"0", positive, 0.0, "S must be above 0 and at most 86400, not \"0\""},
        {"-0", positive, 0.0, "above 0"},
        {"-1", positive, 0.0, "above 0"},
        {"86400.001", positive, 0.0, "at most 86400"},
        {"3.6e7", positive, 0.0, "at most 86400"},
        {"1e30", positive, 0.0, "at most 86400"},
        {"1e999", positive, 0.0, "at most 86400"},
        {"1e-999", positive, 0.0, "above 0"},
        {"10.5", around, 0.0, "S must be from -10 to 10"},
        {"0x10", positive, 0.0, "S must be a decimal number, not \"0x10\""},
        {"0x1p3", positive, 0.0, "decimal number"},
        {"inf", positive, 0.0, "decimal number"},
        {"nan", positive, 0.0, "decimal number"},
        {"+1", positive, 0.0, "decimal number"},
        {"1e", positive, 0.0, "decimal number"},
        {".", positive, 0.0, "decimal number"},
        {"", positive, 0.0, "decimal number"},
        {"1,5", positive, 0.0, "decimal number"},
        {"1 ", positive, 0.0, "decimal number"},
        {"--1", around, 0.0, "decimal number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto value = engine::ParseNumberArgument(c.text, "S", c.range, &error);
        if (!c.error) {
            ASSERT_TRUE(value.has_value()) << error;
            // Exact comparison works because the text and the literal give the same double, and
            // minus zero compares equal to 0.0.
            EXPECT_EQ(*value, c.value);
        } else {
            EXPECT_FALSE(value.has_value());
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ScriptArguments, CountsAreWholeNumbersInsideTheirRange) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // Empty braces stand for a refusal. Leading zeros do not mean octal, so 007 is 7. Both ends
    // belong to the range: 100 passes and 101 does not. The last text has twenty digits and is too
    // large for 64 bits, so it must be refused and not wrapped into range.
    const Case cases[] = {{"0", 0},    {"7", 7},     {"007", 7}, {"100", 100},
                          {"101", {}}, {"-1", {}},   {"+1", {}}, {"1.0", {}},
                          {"1e2", {}}, {"0x10", {}}, {"", {}},   {"99999999999999999999", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(engine::ParseCountArgument(c.text, "N", 0, 100, &error), c.value);
        if (!c.value) {
            // One message covers both malformed and out-of-range counts.
            EXPECT_NE(error.find("N must be a whole number from 0 to 100"), std::string::npos) << error;
        }
    }
}

TEST(ScriptArguments, FramesFromSecondsNeverWrap) {
    EXPECT_EQ(engine::FramesIn(1.0), 60);
    // This is 0.06 of a frame, which comes out as none.
    EXPECT_EQ(engine::FramesIn(0.001), 0);
    // 86400 x 60 = 5184000 frames, so the longest time allowed and the frame limit meet exactly.
    EXPECT_EQ(engine::FramesIn(86400.0), engine::script_limits::kMaxFrames);
    // At 60 frames a second, 3.6e7 s is 2.16e9 frames, too many for a signed 32-bit count, and
    // 1e30 is beyond 64 bits, where converting a double to an integer is undefined. A NaN fails
    // each comparison, so bounds checks alone can let it through. Only the range of the result is
    // fixed here, not its value.
    for (const double s : {3.6e7, 1e30, -1.0, std::nan("")}) {
        const int64_t frames = engine::FramesIn(s);
        EXPECT_GE(frames, 0) << s;
        EXPECT_LE(frames, engine::script_limits::kMaxFrames) << s;
    }
}

TEST(ScriptArguments, ALineIsEscapedForPrinting) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // A backslash is doubled so that a printed \x07 can only mean a real control byte. The first
    // literal is split because the b is a hex digit and would join the escape before it, and the
    // one with a zero byte needs its length of 8. Bytes that do not form valid UTF-8 are shown one
    // by one, and so is U+009B, which is valid but a control character.
    const Case cases[] = {
        {"seconds 1", "seconds 1"},
        {"a\x07"
         "b",
         "a\\x07b"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},  // UTF-8 stays
        {"c1 \xc2\x9b", "c1 \\xc2\\x9b"},                          // a C1 control does not
        {"lone \xff\x80", "lone \\xff\\x80"},
        {"cut \xe6\x97", "cut \\xe6\\x97"},
        {"long \xc0\xaf", "long \\xc0\\xaf"},  // an overlong "/"
    };
    for (const Case& c : cases) EXPECT_EQ(engine::EscapeForLine(c.text), c.shown) << c.text;
}

// Every numeric argument is checked before its command does anything: a refused line runs no frame.
TEST(Automation, NumbersOutsideTheirRangeAreRefusedBeforeAnyFrameRuns) {
    testsupport::HeadlessGame game({}, "demo");
    ASSERT_TRUE(game.ok()) << game.error();
    // A fixed start, so the clock lines further down work from a known time.
    ASSERT_TRUE(game.Run("clock 2026-06-01T12:00:00"));
    // Reads the frame number through a dump, which must not run a frame itself or the differences
    // below would be off.
    const auto frame = [&game] { return game.Dump()["frame"].get<int64_t>(); };
    struct Case {
        const char* line;
        const char* error;  // part of the reason, or null when the line runs
        int64_t frames;     // frames it runs
    };
    // The accepted rows fix the cost of each command: 0.5 s is 30 frames, 0.001 s rounds to none,
    // a pointer move takes one, and even the shortest drag takes two. In the clock rows the plus
    // only marks the relative form and the rest is read as a number, so +-5 is refused for being
    // below 0.
    const Case cases[] = {
        {"frames 0", nullptr, 0},
        {"seconds 0.5", nullptr, 30},
        {"seconds 0.001", nullptr, 0},
        {"pointer -10000 10000", nullptr, 1},
        {"drag 0 0 1 1 0.001", nullptr, 2},
        {"clock +0", nullptr, 0},
        {"frames 5184001", "usage: frames N: N must be a whole number from 0 to 5184000", 0},
        {"frames -1", "N must be", 0},
        {"seconds 0", "usage: seconds S: S must be above 0 and at most 86400", 0},
        {"seconds 1e9", "at most 86400", 0},
        {"seconds 0x1p3", "decimal number", 0},
        {"seconds nan", "decimal number", 0},
        {"pointer 10001 0", "usage: pointer X Y: X must be from -10000 to 10000", 0},
        {"pointer 0 -1e30", "Y must be from -10000 to 10000", 0},
        {"drag 0 0 1 1 -5", "usage: drag X1 Y1 X2 Y2 S: S must be above 0", 0},
        {"drag 0 0 1 1 1e30", "S must be above 0 and at most 86400", 0},
        {"drag 0 0 1e30 1 1", "X2 must be from", 0},
        {"drag 0 0 1 1 0", "S must be above 0", 0},
        {"clock +-5", "usage: clock +SECONDS: SECONDS must be at least 0 and at most 315576000", 0},
        {"clock +1e10", "at most 315576000", 0},
        {"clock +inf", "decimal number", 0},
    };
    // The rows share one game, so the frame count is compared as a difference from its value just
    // before the line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const int64_t before = frame();
        const auto clock = game.world().clock().Now().ToIso();
        EXPECT_EQ(game.Run(c.line), c.error == nullptr) << game.lastError();
        if (c.error) {
            EXPECT_NE(game.lastError().find(c.error), std::string::npos) << game.lastError();
            // A refused line must leave the wall clock alone as well as the frame count.
            EXPECT_EQ(game.world().clock().Now().ToIso(), clock);
        }
        EXPECT_EQ(frame() - before, c.frames);
    }
}

}  // namespace
