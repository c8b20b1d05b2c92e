/*
 * Runs a script against the application line by line and stops at the first line that ends the
 * run. RunLine trims a line, skips blanks and comments, and passes the rest to Execute, which
 * offers it to ExecuteReplay before trying its own commands. Those commands feed input to the
 * world and step frames, so a line's effects are in place before the next is read. Results go to
 * one stream and errors to the other. The exit status is 0 at the end of the script or on a quit,
 * and 2 for a failed line or lost output.
 */
#include "platform/automation/ScriptRunner.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "platform/app/Application.h"
#include "platform/automation/ScriptArguments.h"
#include "platform/automation/SessionScript.h"
#include "platform/services/DialogPopup.h"

namespace engine {

namespace {

// Text of nothing but white space gives an empty string. The carriage return that getline leaves
// on a line ending in CRLF is stripped here too.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

ScriptRunner::ScriptRunner(Application& app, std::ostream& out, std::ostream& err)
    : app_(app), out_(out), err_(err) {}

int ScriptRunner::Run(std::istream& script) {
    return Run(script, 0, std::nullopt);
}

int ScriptRunner::Run(std::istream& script, int linesRead, const std::optional<std::string>& firstLine) {
    int lineNumber = linesRead;
    if (firstLine) {
        if (const int status = RunLine(*firstLine, ++lineNumber); status >= 0) return status;
    }
    for (std::string line; std::getline(script, line);) {
        if (const int status = RunLine(line, ++lineNumber); status >= 0) return status;
    }
    return 0;
}

// The exit status when the run ends at this line, else -1.
int ScriptRunner::RunLine(const std::string& line, int lineNumber) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') return -1;
    std::string error;
    if (!Execute(trimmed, &error)) {
        // The line and the message may both hold script text, so both are escaped; a control byte
        // in the script can't break the error over several lines.
        err_ << "error: line " << lineNumber << ": \"" << EscapeForLine(trimmed)
             << "\": " << EscapeForLine(error) << std::endl;
        return 2;
    }
    // Buffered output may not have reached its target yet; flushing brings a write failure out
    // now, while the line that caused it is still known.
    out_.flush();
    // What a line printed is its result: output that went nowhere fails the run as a bad line does.
    if (!out_) {
        err_ << "error: line " << lineNumber << ": \"" << EscapeForLine(trimmed)
             << "\": the output could not be written" << std::endl;
        return 2;
    }
    // The world can ask to quit during a frame as well as through the quit command, and either
    // ends the run as a success. This comes after the error checks, so a failed line still gives
    // 2.
    if (quit_ || app_.world().quitRequested()) return 0;
    return -1;
}

void ScriptRunner::Frames(int64_t count) {
    // A quit requested during a frame stops the rest of the count, so a long wait does not hold up
    // the end of the run.
    for (int64_t i = 0; i < count && !app_.world().quitRequested(); ++i)
        app_.StepFrame(Application::kHeadlessFrame);
}

void ScriptRunner::PressAt(float x, float y) {
    Input& input = app_.world().input();
    // Down and up both come before the single frame, which therefore sees a complete press.
    input.PointerDown({x, y});
    input.PointerUp({x, y});
    Frames(1);
}

bool ScriptRunner::Tap(std::string* error) {
    // A touch where no UI element is: the first free point of a coarse grid, from the centre outwards.
    const Screen& screen = app_.world().screen();
    const float w = screen.logicalWidth();
    const float h = screen.logicalHeight();
    const Input& input = app_.world().input();
    // Columns change fastest: on a 1000 by 640 screen the first points are (500, 320), (600, 320)
    // and (400, 320), and the row at 256 comes after the seven columns of the middle one. The
    // fixed order makes the same screen give the same point.
    for (float fy : {0.5f, 0.4f, 0.6f, 0.3f, 0.7f, 0.2f, 0.8f}) {
        for (float fx : {0.5f, 0.6f, 0.4f, 0.7f, 0.3f, 0.8f, 0.2f}) {
            if (!input.IsOverUi({w * fx, h * fy})) {
                PressAt(w * fx, h * fy);
                return true;
            }
        }
    }
    *error = "the screen is covered by UI elements";
    return false;
}

// Fails only when the path names no object or the object is no UI element. An inactive, covered or
// moved element is a result of the game's state: it is noted in the output and the script goes on.
bool ScriptRunner::Click(const std::string& path, std::string* error) {
    World& world = app_.world();
    // Inactive objects are looked up too, so that one that is merely hidden is told apart from a
    // wrong path.
    GameObject* object = world.FindIncludingInactive(path);
    if (!object) {
        *error = "no object at " + path;
        return false;
    }
    const auto& ui = app_.automation().ui();
    // Without a hit tester nothing has a centre, so any object is reported as no UI element.
    const auto center = ui.centerOf ? ui.centerOf(*object) : std::nullopt;
    if (!center) {
        *error = path + " is not a UI element";
        return false;
    }
    if (!object->activeInHierarchy()) {
        out_ << "click " << path << ": not pressed, the element is inactive" << std::endl;
        return true;
    }
    const GameObject* hit = ui.hitAt ? ui.hitAt(*center) : nullptr;
    bool onTarget = false;
    // The ray may hit a descendant, such as a label inside a button, so the walk goes up from the
    // hit through its parents; meeting the element anywhere on the way counts as hitting it.
    for (const GameObject* o = hit; o; o = o->parent()) onTarget = onTarget || o == object;
    if (!onTarget) {
        out_ << "click " << path << ": not pressed, covered by "
             << (hit ? hit->Path() : std::string("nothing")) << std::endl;
        return true;
    }
    // Taken before the press because the frame may destroy the object. It is tested before the raw
    // pointer is used again below.
    const Ref<GameObject> target(object);
    PressAt(center->x, center->y);
    // An element that its own press closed is gone by now; the press landed on it all the same.
    if (!target) return true;
    // The frame may have moved the element (a popup still sliding in) before the press was handled.
    const GameObject* landed = ui.lastPressHit ? ui.lastPressHit() : object;
    // The same walk up the parents, now from what the press landed on while the frame ran. Without
    // a record of the last press, the element itself stands in and the test passes.
    bool landedOnTarget = false;
    for (const GameObject* o = landed; o; o = o->parent()) landedOnTarget = landedOnTarget || o == object;
    if (!landedOnTarget)
        out_ << "click " << path << ": not pressed, the element moved away during the frame" << std::endl;
    return true;
}

// Prints one JSON object per line, parents before children, using a stack of its own in place of
// recursion. A path that names nothing prints nothing, so the caller checks it first.
void ScriptRunner::Tree(const std::string& path) {
    std::vector<GameObject*> stack;
    if (path.empty()) {
        auto roots = app_.world().RootObjects();
        // Filled in reverse because the last entry is taken first: for roots A and B, the stack
        // holds B, A, and A comes out first.
        stack.assign(roots.rbegin(), roots.rend());
    } else if (GameObject* o = app_.world().FindIncludingInactive(path)) {
        stack.push_back(o);
    }
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        Automation::Json line = Automation::Json::object();
        line["path"] = o->Path();
        line["activeSelf"] = o->activeSelf();
        line["activeInHierarchy"] = o->activeInHierarchy();
        Automation::Json components = Automation::Json::array();
        for (const auto& c : o->components()) components.push_back(c->TypeName());
        line["components"] = components;
        out_ << line.dump() << "\n";
        // Children also go on in reverse, so the first child and its whole subtree are printed
        // before the second child.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    out_.flush();
}

// The return value tells whether the command belongs to this group; *ok tells whether it
// succeeded. That is why the two error helpers return true: the line was handled, and Execute must
// not try it again as one of its own commands.
bool ScriptRunner::ExecuteReplay(const std::vector<std::string>& words, std::string* error, bool* ok) {
    const std::string& cmd = words[0];
    const size_t args = words.size() - 1;
    auto usage = [&](const char* text) {
        *error = std::string("usage: ") + text;
        *ok = false;
        return true;
    };
    *ok = true;
    if (ScriptHead::IsHeadOnly(cmd)) {
        *error = cmd + " sets up start-up: only at the head of a script, before any other line";
        *ok = false;
        return true;
    }
    using namespace script_limits;
    std::string why;
    auto badNumber = [&](const char* text) {
        *error = std::string("usage: ") + text + ": " + why;
        *ok = false;
        return true;
    };
    if (cmd == "frame") {
        if (args != 1) return usage("frame SECONDS");
        // A recorded frame may take no time at all (two events in one tick), never a negative one.
        const auto seconds = ParseNumberArgument(words[1], "SECONDS", {0.0, kMaxSeconds}, &why);
        if (!seconds) return badNumber("frame SECONDS");
        // After a quit request the line is still checked and still succeeds, but no frame runs.
        if (!app_.world().quitRequested()) app_.ReplayFrame(*seconds);
        return true;
    }
    // The event goes to the application and no frame is stepped here, unlike `pointer`, which
    // presses, releases and runs a frame in one line.
    if (cmd == "press" || cmd == "release" || cmd == "move") {
        if (args != 2) return usage("press|release|move X Y");
        const ArgumentRange coordinate{-kMaxCoordinate, kMaxCoordinate};
        const auto x = ParseNumberArgument(words[1], "X", coordinate, &why);
        // Y is read only when X was good, so the message in `why` is about the first bad number.
        const auto y = x ? ParseNumberArgument(words[2], "Y", coordinate, &why) : std::nullopt;
        if (!x || !y) return badNumber("press|release|move X Y");
        const Vector2 at{static_cast<float>(*x), static_cast<float>(*y)};
        if (cmd == "press") app_.PointerDown(at);
        if (cmd == "release") app_.PointerUp(at);
        if (cmd == "move") app_.PointerMoved(at);
        return true;
    }
    if (cmd == "keydown" || cmd == "keyup") {
        // A wrong count and an unknown key name both leave this empty and get the same usage line.
        const auto key = args == 1 ? Input::KeyFromName(words[1]) : std::nullopt;
        if (!key) return usage("keydown|keyup space|back|escape|enter");
        if (cmd == "keydown") app_.KeyDown(*key);
        if (cmd == "keyup") app_.KeyUp(*key);
        return true;
    }
    if (cmd == "focus") {
        if (args != 1 || (words[1] != "lost" && words[1] != "gained")) return usage("focus lost|gained");
        app_.SetFocus(words[1] == "gained");
        return true;
    }
    if (cmd == "size") {
        // Split at the first "x": "1280x720" gives "1280" and "720". A missing side, as in
        // "1280x", is an empty text and fails the count parse.
        const auto x = args == 1 ? words[1].find('x') : std::string::npos;
        if (x == std::string::npos) return usage("size WxH");
        constexpr int64_t kMaxSide = 16384;  // SDL's largest texture side
        const std::string_view text = words[1];
        const auto w = ParseCountArgument(text.substr(0, x), "W", 1, kMaxSide, &why);
        const auto h = w ? ParseCountArgument(text.substr(x + 1), "H", 1, kMaxSide, &why) : std::nullopt;
        if (!w || !h) return badNumber("size WxH");
        app_.ResizeScreen(static_cast<int>(*w), static_cast<int>(*h));
        return true;
    }
    return false;
}

// False means failure with the reason in *error. Numbers are parsed before input, frames or the
// clock are touched, so a line with a bad number has no partial effect.
bool ScriptRunner::Execute(const std::string& line, std::string* error) {
    const auto words = SplitWords(line);
    if (words.empty()) return true;
    if (bool ok = true; ExecuteReplay(words, error, &ok)) return ok;
    const std::string& cmd = words[0];
    const size_t args = words.size() - 1;
    auto usage = [&](const char* text) {
        *error = std::string("usage: ") + text;
        return false;
    };
    // A number that is no number, or out of its range: the usage and what was wrong with it.
    std::string why;
    auto badNumber = [&](const char* text) {
        *error = std::string("usage: ") + text + ": " + why;
        return false;
    };
    using namespace script_limits;
    const ArgumentRange duration{0.0, kMaxSeconds, true};
    const ArgumentRange coordinate{-kMaxCoordinate, kMaxCoordinate};

    if (cmd == "frames") {
        if (args != 1) return usage("frames N");
        const auto n = ParseCountArgument(words[1], "N", 0, kMaxFrames, &why);
        if (!n) return badNumber("frames N");
        // Zero is in range and runs no frame.
        Frames(*n);
        return true;
    }
    if (cmd == "seconds") {
        if (args != 1) return usage("seconds S");
        const auto s = ParseNumberArgument(words[1], "S", duration, &why);
        if (!s) return badNumber("seconds S");
        // The time is rounded to whole frames, so a very short wait such as 0.001 s passes the
        // range check and still runs none.
        Frames(FramesIn(*s));
        return true;
    }
    if (cmd == "tap") {
        if (args != 0) return usage("tap");
        return Tap(error);
    }
    if (cmd == "key") {
        if (args != 1) return usage("key space|back|escape");
        const auto key = Input::KeyFromName(words[1]);
        if (!key) {
            *error = "unknown key " + words[1];
            return false;
        }
        // Pressed and released before the one frame, as PressAt does for the pointer.
        app_.world().input().KeyPressed(*key);
        app_.world().input().KeyReleased(*key);
        Frames(1);
        return true;
    }
    if (cmd == "click") {
        if (args < 1) return usage("click PATH");
        // Cut from the line and not taken from the words, because object names may hold spaces:
        // "click Menu/Play Now" gives "Menu/Play Now".
        const std::string path = Trim(line.substr(line.find(' ') + 1));
        return Click(path, error);
    }
    if (cmd == "pointer") {
        if (args != 2) return usage("pointer X Y");
        const auto x = ParseNumberArgument(words[1], "X", coordinate, &why);
        const auto y = x ? ParseNumberArgument(words[2], "Y", coordinate, &why) : std::nullopt;
        // Y is only set when X is, so this one test covers both.
        if (!y) return badNumber("pointer X Y");
        PressAt(static_cast<float>(*x), static_cast<float>(*y));
        return true;
    }
    if (cmd == "drag") {
        static constexpr const char* kNames[] = {"X1", "Y1", "X2", "Y2", "S"};
        if (args != 5) return usage("drag X1 Y1 X2 Y2 S");
        float v[5];
        for (size_t i = 0; i < 5; ++i) {
            const auto value =
                ParseNumberArgument(words[i + 1], kNames[i], i < 4 ? coordinate : duration, &why);
            if (!value) return badNumber("drag X1 Y1 X2 Y2 S");
            v[i] = static_cast<float>(*value);
        }
        Input& input = app_.world().input();
        // At least one frame, since the release is sent inside the loop: with none, a very short
        // drag would leave the pointer down.
        const int64_t frames = std::max<int64_t>(1, FramesIn(v[4]));
        input.PointerDown({v[0], v[1]});
        // The press gets a frame of its own at the start point before the first move.
        Frames(1);
        for (int64_t f = 1; f <= frames; ++f) {
            // From X 0 to 300 in 0.05 s there are 3 steps, with t at 1/3, 2/3 and 1 and the
            // pointer at about 100, 200 and 300. With the press frame the drag takes 4 frames.
            const float t = static_cast<float>(f) / static_cast<float>(frames);
            input.PointerMoved({v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t});
            // The release shares the last frame with the final move and uses the end point as
            // given, free of rounding from the interpolation.
            if (f == frames) input.PointerUp({v[2], v[3]});
            Frames(1);
        }
        return true;
    }
    if (cmd == "answer") {
        if (args != 1 || (words[1] != "OK" && words[1] != "CANCEL")) return usage("answer OK|CANCEL");
        const Device::Dialog* dialog = app_.device().OpenDialog();
        if (!dialog) {
            *error = "no dialog is open";
            return false;
        }
        // OK is the first button; CANCEL the second, or the only one of a one-button dialog.
        const int buttons = static_cast<int>(dialog->buttons.size());
        const int index = words[1] == "OK" ? 0 : buttons - 1;
        if (words[1] == "CANCEL" && buttons < 2) {
            *error = "the open dialog has no CANCEL button";
            return false;
        }
        // Through the popup's button, as a player would press it, when the dialog is drawn in the game.
        const std::string button = app_.dialogs().ButtonPath(index);
        // This takes on the rules of a click: a covered or inactive button is noted in the output
        // and the line still succeeds.
        if (!button.empty()) return Click(button, error);
        app_.device().Answer(index);
        return true;
    }
    if (cmd == "clock") {
        if (args != 1) return usage("clock ISO-LOCAL-TIME | clock +SECONDS");
        WallClock& clock = app_.world().clock();
        // A word is never empty, so its first character can be read. The "+" only marks a relative
        // change and is cut off, since the number parser refuses it: "+3600" moves the clock on by
        // an hour.
        if (words[1][0] == '+') {
            const auto s = ParseNumberArgument(words[1].substr(1), "SECONDS", {0.0, kMaxClockAdvance}, &why);
            if (!s) return badNumber("clock +SECONDS");
            clock.Advance(*s);
            return true;
        }
        const auto when = DateTime::ParseIso(words[1]);
        if (!when) {
            *error = "not a local time: " + words[1];
            return false;
        }
        clock.Set(*when, app_.world().time().realtimeSinceStartup());
        return true;
    }
    if (cmd == "autopilot") {
        if (args != 1 || (words[1] != "on" && words[1] != "off")) return usage("autopilot on|off");
        // Asked first because SetAutopilotEnabled silently does nothing when no autopilot is
        // registered.
        if (!app_.automation().HasAutopilot()) {
            *error = "this build has no autopilot";
            return false;
        }
        app_.automation().SetAutopilotEnabled(words[1] == "on");
        return true;
    }
    if (cmd == "dump") {
        if (args != 0) return usage("dump");
        // The inner call gathers the JSON and the outer one writes it as text without line breaks,
        // so a dump takes one line of output.
        out_ << app_.automation().Dump().dump() << std::endl;
        return true;
    }
    if (cmd == "object") {
        if (args < 1) return usage("object PATH");
        const std::string path = Trim(line.substr(line.find(' ') + 1));
        GameObject* object = app_.world().FindIncludingInactive(path);
        if (!object) {
            *error = "no object at " + path;
            return false;
        }
        out_ << app_.automation().DescribeObject(*object).dump() << std::endl;
        return true;
    }
    if (cmd == "tree") {
        const std::string path = args == 0 ? std::string() : Trim(line.substr(line.find(' ') + 1));
        // Tree is silent about an unknown path, so the error is raised here. No path at all means
        // the whole world, from its root objects down.
        if (!path.empty() && !app_.world().FindIncludingInactive(path)) {
            *error = "no object at " + path;
            return false;
        }
        Tree(path);
        return true;
    }
    if (cmd == "screenshot") {
        if (args != 1) return usage("screenshot FILE.png");
        return app_.SaveScreenshot(words[1], error);
    }
    if (cmd == "quit") {
        if (args != 0) return usage("quit");
        // The flag ends the script after this line, and the request tells the world, which also
        // keeps Frames from stepping any further.
        quit_ = true;
        app_.world().RequestQuit();
        return true;
    }
    *error = "unknown command";
    return false;
}

}  // namespace engine
