#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Application;

// Runs automation commands, one per line, against a headless application.
//   frames N | seconds S | tap | key NAME | click PATH | pointer X Y | drag X1 Y1 X2 Y2 S
//   answer OK|CANCEL | clock ISO|+SECONDS | autopilot on|off | dump | object PATH | tree [PATH]
//   screenshot FILE.png | quit
// A recorded window session replays through input of its own and frames of given lengths:
//   press X Y | release X Y | move X Y | keydown NAME | keyup NAME | focus lost|gained | size WxH
//   frame SECONDS
// These feed the input of the next frame and run none; `frame` runs it.
// Input commands (tap, key, click, pointer) press in the next frame and run that frame. Empty lines and
// lines starting with '#' are skipped. Numbers are plain decimals inside each argument's range
// (ScriptArguments.h): frames 0..5184000, seconds and drag durations above 0 up to 86400, coordinates
// -10000..10000, clock +0..315576000. The first line that is not understood, or cannot be carried out,
// or whose output cannot be written, prints one error line naming it (control bytes escaped) and ends
// the run with a non-zero status.
class ScriptRunner {
  public:
    ScriptRunner(Application& app, std::ostream& out, std::ostream& err);

    // Returns the exit status: 0 when every line ran (and the quit path ran), 2 on a bad line.
    int Run(std::istream& script);
    // The rest of a script whose head (linesRead lines) was read already; firstLine is the line after it.
    int Run(std::istream& script, int linesRead, const std::optional<std::string>& firstLine);
    // One line; false with the reason when it is not understood or cannot be carried out.
    bool Execute(const std::string& line, std::string* error);
    bool quitRequested() const { return quit_; }

  private:
    void Frames(int64_t count);
    bool Tap(std::string* error);
    bool Click(const std::string& path, std::string* error);
    void PressAt(float x, float y);
    void Tree(const std::string& path);
    // The replay commands; false when `words` is none of them.
    bool ExecuteReplay(const std::vector<std::string>& words, std::string* error, bool* ok);
    int RunLine(const std::string& line, int lineNumber);

    Application& app_;
    std::ostream& out_;
    std::ostream& err_;
    bool quit_ = false;
};

}  // namespace engine
