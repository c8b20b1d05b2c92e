#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/app/Options.h"

namespace engine {

// A file of the data folder as it was when a session began: its bytes, or none when there was no such file.
struct StartingDataFile {
    std::string name;
    std::optional<std::vector<uint8_t>> bytes;
};

// The head of an automation script: lines that set what start-up reads, so they are read before the game
// starts and apply over the command line.
//   seed N | clock ISO-LOCAL-TIME | lang EN|KO|JA|CHT|CHS | size WxH | scene NAME | datafile NAME HEX|none
// Blank lines and comments may come between them; the first other line ends the head and is kept.
class ScriptHead {
  public:
    // The commands that only a head may hold (clock and size also mean something later).
    static bool IsHeadOnly(std::string_view command);

    // Reads the head from `in`; false with the reason (naming the line) on a malformed head line.
    bool Read(std::istream& in, AppOptions& options, std::string* error);

    const std::vector<StartingDataFile>& dataFiles() const { return dataFiles_; }
    // The line after the head, if the script goes on, and the number of lines the head took.
    const std::optional<std::string>& nextLine() const { return nextLine_; }
    int linesRead() const { return linesRead_; }

  private:
    bool Apply(const std::vector<std::string>& words, AppOptions& options, std::string* error);

    std::vector<StartingDataFile> dataFiles_;
    std::optional<std::string> nextLine_;
    int linesRead_ = 0;
};

// Writes a window session as an automation script that replays it headless: the head, then for each
// frame the inputs it saw followed by `frame SECONDS`, and `quit` when the window was closed.
class SessionRecorder {
  public:
    bool Open(const std::string& path, std::string* error);
    void Line(std::string_view line);
    // Several moves within a frame come to the last one: only the pointer's place is kept between them.
    void PointerMoved(Vector2 logical) { pendingMove_ = logical; }
    void Input(std::string_view command, Vector2 logical);
    void Input(std::string_view command, std::string_view argument);
    void Frame(double seconds);
    // False when some of the session could not be written (a full disk).
    bool Close(bool quit);

    // The frame length a recorded window runs: whole microseconds, so the written text reads back as the
    // very same double.
    static double FrameLength(double seconds);
    static std::string FormatFrameLength(double seconds);
    // The shortest text that reads back as the same float.
    static std::string FormatCoordinate(float value);

  private:
    void FlushMove();

    std::ofstream out_;
    std::optional<Vector2> pendingMove_;
};

std::string ToHex(const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> FromHex(std::string_view text);

// The data folder's file `name` made to hold what a session began with. Refuses (false with the reason)
// rather than replace a different file: a replay pointed at a player's own folder must not overwrite a save.
bool PlaceStartingDataFile(const std::string& folder, const StartingDataFile& file, std::string* error);
// What the data folder's file `name` holds now.
StartingDataFile ReadStartingDataFile(const std::string& folder, const std::string& name);

}  // namespace engine
