// The text of a recorded session: its head, its numbers, and the data files it carries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/automation/SessionScript.h"

namespace {

using engine::AppOptions;
using engine::ScriptHead;
using engine::SessionRecorder;
using engine::StartingDataFile;

// Read applies the head's settings to the options, collects data files in its own list, and stops
// at the first line that belongs to neither. That line has already left the stream by then, so it
// is kept in nextLine() for the caller to run.
TEST(ScriptHead, SetsWhatStartUpReadsAndKeepsTheFirstOtherLine) {
    std::istringstream script(
        "# recorded\n"
        "seed 42\n"
        "\n"
        "clock 2026-12-22T19:30:00\n"
        "lang JA\n"
        "size 960x720\n"
        "scene demo\n"
        "datafile save.gd 00ff10\n"
        "datafile other.json none\n"
        "press 1 2\n"
        "frame 0.016\n");
    AppOptions options;
    options.seed = 7;  // the head wins over the command line
    ScriptHead head;
    std::string error;
    ASSERT_TRUE(head.Read(script, options, &error)) << error;
    EXPECT_EQ(options.seed, 42u);
    ASSERT_TRUE(options.clock);
    EXPECT_EQ(options.clock->ToIso(), "2026-12-22T19:30:00");
    // The language code is matched without regard to case and stored in lower case, so "JA"
    // becomes "ja".
    EXPECT_EQ(options.language, "ja");
    EXPECT_EQ(options.width, 960);
    EXPECT_EQ(options.height, 720);
    EXPECT_EQ(options.scene, "demo");
    ASSERT_EQ(head.dataFiles().size(), 2u);
    EXPECT_EQ(head.dataFiles()[0].name, "save.gd");
    EXPECT_EQ(head.dataFiles()[0].bytes, (std::vector<uint8_t>{0x00, 0xff, 0x10}));
    // "none" records that the file was absent, held as an empty optional. That is a different
    // state from a file that exists with zero bytes.
    EXPECT_FALSE(head.dataFiles()[1].bytes);
    // Comments and blank lines count, so line numbers match what a text editor shows. The kept
    // press line is the tenth and is not counted as read.
    EXPECT_EQ(head.linesRead(), 9);
    EXPECT_EQ(head.nextLine(), "press 1 2");
    std::string rest;
    std::getline(script, rest);
    EXPECT_EQ(rest, "frame 0.016") << "the stream goes on after the kept line";
}

// A clock line with a plus sign is a step in time and not a start-up setting, so it ends the head
// even as the very first line. The seed after it is then left unread and options.seed stays unset.
TEST(ScriptHead, EndsAtALaterClockStepAndRefusesMalformedLines) {
    {
        std::istringstream script("clock +60\nseed 1\n");
        AppOptions options;
        ScriptHead head;
        std::string error;
        ASSERT_TRUE(head.Read(script, options, &error));
        EXPECT_EQ(head.nextLine(), "clock +60");
        EXPECT_FALSE(options.seed);
    }
    // These cover a missing or negative value, an unknown language, unusable sizes, a file name
    // that climbs out of its folder, and hex with a bad digit or an odd number of digits.
    const char* rejected[] = {
        "seed -1",
        "seed",
        "lang FR",
        "size 10x10",
        "size 1136",
        "clock yesterday",
        "datafile ../x 00",
        "datafile save.gd 0g",
        "datafile save.gd 123",
        "datafile save.gd",
    };
    for (const char* line : rejected) {
        SCOPED_TRACE(line);
        std::istringstream script(std::string("# head\n") + line + "\n");
        // Read writes into the options as it goes, so a fresh set for each line keeps one case
        // from affecting the next.
        AppOptions options;
        ScriptHead head;
        std::string error;
        EXPECT_FALSE(head.Read(script, options, &error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

// Frame lengths are written with six decimals. FrameLength gives the double that this text reads
// back as, so stepping by it matches stepping by the recorded number.
TEST(SessionRecorder, NumbersReadBackAsTheSameValues) {
    for (double seconds : {0.0, 1.0 / 60.0, 0.016666666, 0.0171234567, 0.3333333333, 2.5e-7, 1.9999996}) {
        SCOPED_TRACE(seconds);
        const std::string text = SessionRecorder::FormatFrameLength(seconds);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), SessionRecorder::FrameLength(seconds)) << text;
        // Rounding to a millionth moves a value by at most half of that. 2.5e-7 becomes 0 and
        // 1.9999996 becomes 2, both inside the bound.
        EXPECT_NEAR(SessionRecorder::FrameLength(seconds), seconds, 5e-7);
    }
    EXPECT_EQ(SessionRecorder::FormatFrameLength(1.0 / 60.0), "0.016667");
    // Coordinates must survive bit for bit. 639.99994f is the float just below 640, so text with
    // only six significant digits would read back as 640.
    for (float value : {0.0f, 568.0f, 284.44446f, 1.0f / 3.0f, 639.99994f, -12.5f}) {
        SCOPED_TRACE(value);
        const std::string text = SessionRecorder::FormatCoordinate(value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    }
}

// A move is held back until something needs it. The move to 1,1 is replaced by 2,2 before the
// frame, 3,3 is dropped because the press carries its own position, and 6,6 is written ahead of
// the key press, which carries none.
TEST(SessionRecorder, WritesEachFramesInputsBeforeItAndOnlyThePointersLastMove) {
    const auto path =
        std::filesystem::temp_directory_path() / ("pimoly-recorder-" + std::to_string(::getpid()) + ".txt");
    {
        SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(path.string(), &error)) << error;
        recorder.Line("seed 1");
        recorder.PointerMoved({1, 1});
        recorder.PointerMoved({2, 2});
        recorder.Frame(1.0 / 60.0);
        recorder.PointerMoved({3, 3});
        recorder.Input("press", engine::Vector2{4.5f, 5});  // a press puts the pointer where it is
        recorder.PointerMoved({6, 6});
        recorder.Input("keydown", "space");
        recorder.Input("focus", "lost");
        recorder.Frame(0.02);
        // Passing true ends the text with "quit". Closing comes before the read below, so the
        // whole text is in the file by then.
        recorder.Close(true);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "seed 1\nmove 2 2\nframe 0.016667\npress 4.5 5\nmove 6 6\nkeydown space\nfocus lost\n"
              "frame 0.020000\nquit\n");
    std::filesystem::remove(path);
}

TEST(StartingDataFile, APlacedFileNeverReplacesAnother) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("pimoly-datafile-" + std::to_string(::getpid()));
    // A process id can come round again, so leftovers of an earlier run are cleared. The first
    // calls below also depend on the folder being absent.
    std::filesystem::remove_all(folder);
    const StartingDataFile save{"save.gd", std::vector<uint8_t>{1, 2, 3}};
    const StartingDataFile none{"save.gd", std::nullopt};
    std::string error;

    EXPECT_TRUE(engine::PlaceStartingDataFile(folder.string(), none, &error)) << "nothing there, none wanted";
    EXPECT_FALSE(std::filesystem::exists(folder / "save.gd"));
    ASSERT_TRUE(engine::PlaceStartingDataFile(folder.string(), save, &error)) << error;
    EXPECT_EQ(engine::ReadStartingDataFile(folder.string(), "save.gd").bytes, save.bytes);
    EXPECT_TRUE(engine::PlaceStartingDataFile(folder.string(), save, &error)) << "the same file is fine";

    const StartingDataFile other{"save.gd", std::vector<uint8_t>{9}};
    EXPECT_FALSE(engine::PlaceStartingDataFile(folder.string(), other, &error));
    EXPECT_NE(error.find("empty folder"), std::string::npos) << error;
    // Asking for no file is a demand too: with save.gd present it fails, and the file is not
    // deleted to satisfy it.
    EXPECT_FALSE(engine::PlaceStartingDataFile(folder.string(), none, &error));
    EXPECT_EQ(engine::ReadStartingDataFile(folder.string(), "save.gd").bytes, save.bytes) << "left as it was";
    std::filesystem::remove_all(folder);
}

TEST(StartingDataFile, HexReadsBackAsTheBytes) {
    const std::vector<uint8_t> bytes = {0x00, 0x7f, 0x80, 0xff, 0x0a};
    EXPECT_EQ(engine::ToHex(bytes), "007f80ff0a");
    EXPECT_EQ(engine::FromHex("007F80ff0a"), bytes);
    EXPECT_FALSE(engine::FromHex("0"));
    // "+1" has an even length and a general number parser would take the sign, so each character
    // has to be checked as a hex digit.
    EXPECT_FALSE(engine::FromHex("+1"));
    EXPECT_FALSE(engine::FromHex("zz"));
}

}  // namespace
