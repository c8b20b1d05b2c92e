// The window's SDL events as the game takes them: touches, the mouse, focus and the phone's background.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameController.h"
#include "persistence/SaveLoad.h"
#include "runner/PlayerController.h"
#include "support/HeadlessGame.h"

namespace {

using pimoly::GameController;

// Any id works as long as it differs from SDL_MOUSE_TOUCHID, which SDL uses for fingers it makes
// from the mouse.
constexpr SDL_TouchID kScreen = 1;

// The position is a fraction of the window from 0 to 1, as SDL reports touches, so the default is
// the centre. The rest of the event stays zero.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x = 0.5f, float y = 0.5f, SDL_TouchID touch = kScreen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event FingerDown(SDL_FingerID id, float x = 0.5f, float y = 0.5f) {
    return Finger(SDL_FINGERDOWN, id, x, y);
}
SDL_Event FingerUp(SDL_FingerID id) {
    return Finger(SDL_FINGERUP, id);
}

// which = SDL_TOUCH_MOUSEID: the mouse event SDL makes of a touch.
SDL_Event Mouse(Uint32 type, Uint32 which = 0, int x = 568, int y = 320) {
    // Only the button member of the event union is filled, so this suits button down and up
    // events, not motion. Here x and y are window coordinates, unlike a finger's fractions.
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// For application events, whose type alone carries the meaning.
SDL_Event Of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
// Focus changes share the type SDL_WINDOWEVENT and differ only in this second code.
SDL_Event WindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// Feeds raw SDL events to the app frame by frame and records whether the input reports a press in
// each. A touch may also arrive as a mouse event and a click as a finger event; the copy must not
// count as a second press.
TEST(WindowEvents, EachTouchIsOnePressFromTheDeviceItCameFrom) {
    struct Case {
        const char* name;
        // The inner list holds the events delivered together before one frame runs.
        std::vector<std::vector<SDL_Event>> frames;
        const char* presses;  // per frame: X a press, . none
    };
    // In the row with several fingers, finger 1 presses. Finger 2 lands while 1 is held, and
    // finger 3 lands while 2 is still held, so neither counts. Once 2 and 3 are both up nothing is
    // held, and finger 4 presses again: X....X.
    const Case cases[] = {
        {"a finger down and up", {{FingerDown(1)}, {FingerUp(1)}}, "X."},
        {"the mouse SDL makes of a touch, in the same frame or a later one",
         {{FingerDown(1), Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID)},
          {Mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID), FingerUp(1)},
          {Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID)}},
         "X.."},
        {"fingers landing while another is held",
         {{FingerDown(1)},
          {FingerDown(2)},
          {FingerUp(1)},
          {FingerDown(3)},
          {FingerUp(2), FingerUp(3)},
          {FingerDown(4)}},
         "X....X"},
        {"a finger already down is not down again", {{FingerDown(1)}, {FingerDown(1)}}, "X."},
        {"a real mouse click",
         {{Mouse(SDL_MOUSEBUTTONDOWN)}, {Mouse(SDL_MOUSEBUTTONUP)}, {Mouse(SDL_MOUSEBUTTONDOWN)}},
         "X.X"},
        {"the fingers SDL makes of the mouse",
         {{Mouse(SDL_MOUSEBUTTONDOWN), Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)},
          {Finger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), Mouse(SDL_MOUSEBUTTONUP)},
          {Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}},
         "X.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each row, so that a finger or button left down by one row cannot swallow
        // the first press of the next.
        testsupport::HeadlessGame game({}, "demo");
        ASSERT_TRUE(game.ok()) << game.error();
        std::string presses;
        for (const auto& frame : c.frames) {
            for (const SDL_Event& e : frame) game.app().HandleEvent(e);
            // Read after the frame's events but before the frame runs, because running it ends the
            // press.
            presses += game.world().input().GetMouseButtonDown() ? 'X' : '.';
            ASSERT_TRUE(game.Run("frames 1"));
        }
        EXPECT_EQ(presses, c.presses);
    }
}

// Uses a 960 by 720 window, whose height differs from the logical 640, so a missing scale step
// would show in the numbers.
TEST(WindowEvents, AFingerIsAtItsPlaceOnTheLogicalScreen) {
    engine::AppOptions options;
    options.width = 960;
    options.height = 720;
    testsupport::HeadlessGame game(options, "demo");
    ASSERT_TRUE(game.ok()) << game.error();
    // Fractions of the window; the logical screen is 640 high.
    game.app().HandleEvent(FingerDown(7, 0.25f, 0.75f));
    // x is 0.25 * 960 = 240 window pixels, scaled by 640 / 720 to about 213.3; y is 0.75 * 720 =
    // 540 pixels, scaled to 480.
    const engine::Vector2 at = game.world().input().mousePosition();
    EXPECT_FLOAT_EQ(at.x, 0.25f * 960.0f * 640.0f / 720.0f);
    EXPECT_FLOAT_EQ(at.y, 480.0f);
    game.app().HandleEvent(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(game.world().input().mousePosition().y, 320.0f);
    game.app().HandleEvent(Finger(SDL_FINGERMOTION, 8, 0.0f, 0.0f));  // another finger moves nothing
    EXPECT_FLOAT_EQ(game.world().input().mousePosition().y, 320.0f);
}

// Holds one default game for each test; the game is built with the fixture, and SetUp checks that
// it started before the test body runs.
class WindowEventsInGame : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(game.ok()) << game.error(); }
    void Frames(int n) { ASSERT_TRUE(game.Run("frames " + std::to_string(n))); }
    // Steps five frames at a time, up to 2000 in all, and stops as soon as the dump reports Main.
    // The limit turns a game that hangs on the way into a failure instead of an endless loop.
    void ReachMain() {
        for (int i = 0; i < 400 && game.Dump()["status"] != "Main"; ++i) Frames(5);
        ASSERT_EQ(game.Dump()["status"], "Main");
    }
    // Read off the runner itself: a dump would take the sounds that the test counts.
    std::string RunnerState() {
        return std::string(ToString(GameController::instance()->m_Player->curState));
    }
    void Send(const SDL_Event& e) { game.app().HandleEvent(e); }

    testsupport::HeadlessGame game;
};

TEST_F(WindowEventsInGame, AFingerDownJumpsExactlyOnce) {
    ReachMain();
    GameController::instance()->inputEable = true;
    GameController::instance()->StartGame();
    Frames(90);  // the start's own jump is over
    ASSERT_EQ(RunnerState(), "WALK");
    // A dump hands over the sounds gathered so far and clears them, so the final dump counts only
    // what follows this line.
    game.Dump();  // the sounds so far

    // Finger 1 stays down until near the end of the test, so everything sent in between arrives
    // during a held touch.
    Send(FingerDown(1, 0.5f, 0.5f));
    Frames(1);
    EXPECT_EQ(RunnerState(), "JUMPUP");
    // Long enough for the runner to land; a second jump would be possible again from here, which
    // makes the checks below meaningful.
    Frames(60);
    ASSERT_EQ(RunnerState(), "WALK");
    // SDL's mouse copy of the same touch, arriving late, and a second finger: neither jumps.
    Send(Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID));
    Frames(20);
    Send(FingerDown(2, 0.6f, 0.5f));
    Frames(20);
    Send(FingerUp(2));
    Send(Mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID));
    Send(FingerUp(1));
    Frames(20);

    const auto sounds = game.Dump()["sounds"];
    int jumps = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& sound : sounds) jumps += sound == "JUMP";
    EXPECT_EQ(jumps, 1) << sounds;
    EXPECT_EQ(RunnerState(), "WALK");
}

// Going to the background pauses as losing focus does, and saves: a phone ends a backgrounded app
// without a quit.
TEST(WindowEventsBackground, PausesAndWritesTheSaveFileThenResumes) {
    struct Case {
        const char* name;
        SDL_Event away;
        SDL_Event back;
    };
    // Each way of leaving is paired with its return, and all three must pause, save and resume
    // alike.
    const Case cases[] = {
        {"will enter background", Of(SDL_APP_WILLENTERBACKGROUND), Of(SDL_APP_WILLENTERFOREGROUND)},
        {"did enter background", Of(SDL_APP_DIDENTERBACKGROUND), Of(SDL_APP_DIDENTERFOREGROUND)},
        {"window focus", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HeadlessGame game;
        ASSERT_TRUE(game.ok()) << game.error();
        for (int i = 0; i < 400 && game.Dump()["status"] != "Main"; ++i) ASSERT_TRUE(game.Run("frames 5"));
        GameController& gc = *GameController::instance();
        gc.inputEable = true;
        gc.StartGame();
        ASSERT_TRUE(game.Run("frames 30"));
        gc.SetMyCoin(123);
        const std::string save = pimoly::SaveLoad::SavePath();
        // Makes sure that a file found after the event was written by the event. It also requires
        // each row's game to start without the file of the row before.
        ASSERT_FALSE(std::filesystem::exists(save)) << "nothing saved the progress yet";

        // No frame runs between the event and the checks: pausing and saving must be finished when
        // HandleEvent returns, since a phone may grant no further frame.
        game.app().HandleEvent(c.away);
        EXPECT_TRUE(game.world().applicationPaused());
        ASSERT_TRUE(std::filesystem::exists(save));
        // Clears the coins in memory, so that 123 can only come back from the file.
        gc.SetMyCoin(0);
        ASSERT_TRUE(pimoly::SaveLoad::Load());
        EXPECT_EQ(gc.GetMyCoin(), 123) << "the file holds the progress of the moment";
        // Frames can still be run while the application is paused; they bring up the popup and
        // leave the time scale at zero.
        ASSERT_TRUE(game.Run("frames 30"));
        const auto dump = game.Dump();
        EXPECT_EQ(dump["timeScale"], 0.0) << "the run waits behind its pause popup";
        EXPECT_NE(dump["popups"].dump().find("popup_pause"), std::string::npos) << dump["popups"];

        game.app().HandleEvent(c.back);
        EXPECT_FALSE(game.world().applicationPaused());
    }
}

TEST(WindowEventsBackground, TerminatingRunsTheQuitPathAndItsSaveAtOnce) {
    testsupport::HeadlessGame game;
    ASSERT_TRUE(game.ok()) << game.error();
    for (int i = 0; i < 400 && game.Dump()["status"] != "Main"; ++i) ASSERT_TRUE(game.Run("frames 5"));
    GameController::instance()->SetMyCoin(77);
    const std::string save = pimoly::SaveLoad::SavePath();
    ASSERT_FALSE(std::filesystem::exists(save));
    // The whole quit path must run inside this call, because the system may end the process right
    // after the event. The controller is gone afterwards, so nothing below may use it except to
    // check for null.
    game.app().HandleEvent(Of(SDL_APP_TERMINATING));
    EXPECT_TRUE(game.world().quitRequested());
    EXPECT_TRUE(std::filesystem::exists(save));
    EXPECT_EQ(GameController::instance(), nullptr) << "the quit path has run";
}

}  // namespace
