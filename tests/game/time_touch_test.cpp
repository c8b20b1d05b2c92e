// The game clocks against the engine's time, and the stand-alone touch input driving a real runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "game/TimeManager.h"
#include "game/TouchManager.h"
#include "platform/World.h"
#include "runner/PlayerController.h"
#include "scenes/stage/RunnerBuilder.h"
#include "support/HeadlessGame.h"

namespace {

using pimoly::PlayerController;
using pimoly::TimeManager;
using pimoly::TouchManager;
using State = pimoly::EnumExpression::Player_State;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kFrameF = static_cast<float>(kFrame);

// A bare world with one clock keeper; the statics start from their first-start values.
class Clocks : public ::testing::Test {
  protected:
    void SetUp() override {
        TimeManager::gameTime = TimeManager::playTime = TimeManager::stageTime = TimeManager::zoneTime = 0.0f;
        TimeManager::delta = TimeManager::ignoreDelta = 0.0f;
        TimeManager::timeScale = 1.0f;
        TimeManager::pause = false;
        TimeManager::m_UTCStandard = 0;
        TimeManager::standardRunTime = engine::DateTime::MinValue();
        world = std::make_unique<engine::World>();
    }
    void TearDown() override { TimeManager::pause = false; }

    TimeManager& Create() { return *world->CreateGameObject("TimeManager")->AddComponent<TimeManager>(); }
    void Frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i) world->Step(seconds);
    }

    std::unique_ptr<engine::World> world;
};

TEST_F(Clocks, FollowScaledTimeUnlessPausedWhileRealTimeAlwaysRuns) {
    struct Case {
        const char* name;
        float timeScale;
        bool paused;
        double frame;
        float delta;  // expected, per frame
        float ignoreDelta;
    };
    const Case cases[] = {
        {"normal speed", 1.0f, false, kFrame, kFrameF, kFrameF},
        {"triple speed", 3.0f, false, kFrame, 3.0f * kFrameF, kFrameF},
        {"time scale 0", 0.0f, false, kFrame, 0.0f, kFrameF},
        {"paused", 1.0f, true, kFrame, 0.0f, kFrameF},
        {"paused at triple speed", 3.0f, true, kFrame, 0.0f, kFrameF},
        // The engine caps a long frame's scaled time; the real clock reports the whole second.
        {"one-second frame", 1.0f, false, 1.0, 1.0f / 3.0f, 1.0f},
        {"one-second frame at triple speed", 3.0f, false, 1.0, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Create();
        Frames(1);
        world->time().SetTimeScale(c.timeScale);
        c.paused ? TimeManager::Pause() : TimeManager::Resume();
        const float game0 = TimeManager::gameTime;
        const float play0 = TimeManager::playTime;
        const float stage0 = TimeManager::stageTime;
        const float zone0 = TimeManager::zoneTime;
        constexpr int kFrames = 30;
        Frames(kFrames, c.frame);
        EXPECT_NEAR(TimeManager::delta, c.delta, 1e-6f);
        EXPECT_NEAR(TimeManager::ignoreDelta, c.ignoreDelta, 1e-4f);
        EXPECT_FLOAT_EQ(TimeManager::timeScale, c.timeScale);
        const float grown = c.delta * kFrames;
        EXPECT_NEAR(TimeManager::gameTime - game0, grown, 1e-4f);
        EXPECT_NEAR(TimeManager::playTime - play0, grown, 1e-4f);
        EXPECT_NEAR(TimeManager::stageTime - stage0, grown, 1e-4f);
        EXPECT_NEAR(TimeManager::zoneTime - zone0, grown, 1e-4f);
    }
}

TEST_F(Clocks, GameTimeStartsFromTheEngineTimeAndStartGameRestartsOnlyThePlayTime) {
    world->time().SetTimeScale(2.0f);
    Frames(60);  // 2 s of scaled engine time before the keeper exists
    Create();
    Frames(1);
    const float engineTime = static_cast<float>(world->time().time());
    EXPECT_NEAR(TimeManager::gameTime, engineTime, 1e-4f) << "created at the engine's time, then every delta";
    EXPECT_NEAR(TimeManager::playTime, 2.0f * kFrameF, 1e-6f);

    Frames(30);
    TimeManager::StartGame();
    EXPECT_FLOAT_EQ(TimeManager::playTime, 0.0f);
    EXPECT_NEAR(TimeManager::gameTime, static_cast<float>(world->time().time()), 1e-4f);
    EXPECT_NEAR(TimeManager::stageTime, 31 * 2.0f * kFrameF, 1e-4f) << "stage and zone clocks keep running";
    EXPECT_NEAR(TimeManager::zoneTime, 31 * 2.0f * kFrameF, 1e-4f);
}

TEST_F(Clocks, RealTimeStandingStillOrGoingBackReportsNoRealFrameTime) {
    TimeManager& keeper = Create();
    Frames(1);
    EXPECT_FLOAT_EQ(TimeManager::ignoreDelta, 0.0f) << "the first frame starts the real clock";
    Frames(10);
    ASSERT_NEAR(TimeManager::ignoreDelta, kFrameF, 1e-5f);

    Frames(1, 0.0);
    EXPECT_FLOAT_EQ(TimeManager::ignoreDelta, 0.0f) << "real time stood still";
    EXPECT_FLOAT_EQ(TimeManager::delta, 0.0f);

    // The real clock now reads 0.1 s behind the last frame: nothing counts until it passes that point.
    const float now = static_cast<float>(world->time().realtimeSinceStartup());
    keeper.lastInterval = now + 0.1f;
    Frames(5);  // 0.083 s
    EXPECT_FLOAT_EQ(TimeManager::ignoreDelta, 0.0f);
    EXPECT_FLOAT_EQ(keeper.lastInterval, now + 0.1f) << "a clock going back never lowers the reference";
    Frames(1);  // 0.1 s: exactly there, still nothing
    Frames(1);
    EXPECT_NEAR(TimeManager::ignoreDelta, 7.0f * kFrameF - 0.1f, 1e-4f) << "only the part past the reference";
    EXPECT_NEAR(TimeManager::delta, kFrameF, 1e-6f) << "scaled time is not affected";
}

TEST_F(Clocks, ReferenceTimeRunsOnTheWallClock) {
    Create();
    Frames(1);
    // A wall clock that runs only on the engine's real time.
    world->clock().Set(engine::DateTime(2026, 12, 22, 19, 30, 0), world->time().realtimeSinceStartup());
    constexpr int32_t kStandard = 1'700'000'000;
    TimeManager::SetUTCStandard(kStandard);
    EXPECT_EQ(TimeManager::standardRunTime, engine::DateTime(2026, 12, 22, 19, 30, 0));
    EXPECT_EQ(TimeManager::GetCurrntUTCTime(), kStandard);

    Frames(90);  // 1.5 s
    EXPECT_NEAR(TimeManager::runTime(), 1.5f, 1e-3f);
    // A present-day second does not survive single precision (its step there is 128 s).
    EXPECT_EQ(TimeManager::GetCurrntUTCTime(), kStandard + 1);
    TimeManager::Pause();
    Frames(60);
    EXPECT_EQ(TimeManager::GetCurrntUTCTime(), kStandard + 2) << "the pause stops only the game clocks";
}

TEST_F(Clocks, ReferenceTimeNeverGivenSaturatesInsteadOfOverflowing) {
    Create();
    Frames(1);
    world->clock().Set(engine::DateTime(2026, 1, 1), world->time().realtimeSinceStartup());
    // Since the smallest date: about 6.4e10 seconds, far past a signed 32-bit second count.
    EXPECT_GT(TimeManager::runTime(), 6.0e10f);
    EXPECT_EQ(TimeManager::GetCurrntUTCTime(), std::numeric_limits<int32_t>::max());
}

// A scene with the built runner ("Player") and the stand-alone touch input; no run controller.
constexpr const char* kTouchScene = "touch_input";

void BuildTouchScene(engine::World& world) {
    pimoly::BuildRunner(world);
    world.CreateGameObject("TouchManager")->AddComponent<TouchManager>();
}

class Touch : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<testsupport::HeadlessGame>(engine::AppOptions{}, std::string());
        ASSERT_TRUE(game->ok()) << game->error();
        game->world().scenes().Register(kTouchScene, BuildTouchScene);
        ASSERT_TRUE(game->world().scenes().LoadScene(kTouchScene));
        Run("frames 3");
        ASSERT_NE(touch(), nullptr);
        ASSERT_EQ(touch()->player.get(), runner()) << "found by the object name";
    }

    void Run(const std::string& line) { ASSERT_TRUE(game->Run(line)) << line << ": " << game->lastError(); }
    engine::World& world() { return game->world(); }
    TouchManager* touch() {
        engine::GameObject* o = world().Find("TouchManager");
        return o ? o->GetComponent<TouchManager>() : nullptr;
    }
    PlayerController* runner() { return world().Find("Player")->GetComponent<PlayerController>(); }
    float Y() { return runner()->gameObject().localPosition().y; }
    // Press and release at the centre of the "change" button.
    void PressChange() {
        const engine::Rect r = touch()->ChangeButtonRect();
        Run("pointer " + std::to_string(r.x + r.width * 0.5f) + " " + std::to_string(r.y + r.height * 0.5f));
    }
    // Frames until the runner walks again; the highest local y on the way.
    float Land() {
        float top = Y();
        for (int i = 0; i < 240 && runner()->GetStatus() != State::WALK; ++i) {
            Run("frames 1");
            top = std::max(top, Y());
        }
        EXPECT_EQ(runner()->GetStatus(), State::WALK) << "never landed";
        return top;
    }

    std::unique_ptr<testsupport::HeadlessGame> game;
};

TEST_F(Touch, PutsTheRunnerOnItsGroundAndJumpsFromWalkOnly) {
    EXPECT_FLOAT_EQ(runner()->landY, PlayerController::kMenuLandY);
    EXPECT_FLOAT_EQ(Y(), PlayerController::kMenuLandY);
    ASSERT_EQ(runner()->GetStatus(), State::WALK) << "landed in the first physics steps";

    Run("tap");
    ASSERT_EQ(runner()->GetStatus(), State::JUMPUP);
    EXPECT_EQ(runner()->jumpCount, 1) << "counted as the first jump";
    Run("key space");
    Run("tap");
    EXPECT_EQ(runner()->jumpCount, 1) << "presses in the air do nothing";
    EXPECT_GT(Land(), PlayerController::kMenuLandY + 0.5f);
    EXPECT_FLOAT_EQ(Y(), PlayerController::kMenuLandY);

    Run("key space");
    EXPECT_EQ(runner()->GetStatus(), State::JUMPUP) << "space is a press as well";
}

TEST_F(Touch, MovesTheRunnerOncePerPhysicsStepAndHandlesAPressOncePerFrame) {
    // Mouse and space in the same frame are one press: one Mirn jump, not a double jump.
    runner()->SetMirnMode(true);
    world().input().KeyPressed(engine::Key::Space);
    Run("tap");
    ASSERT_EQ(runner()->GetStatus(), State::JUMPUP);
    EXPECT_EQ(runner()->jumpCount, 1);

    // The rise advances by whole fixed steps (50 a second), not by frames (60): some frames carry none.
    runner()->MoveYRange = 100.0f;  // a rise long enough to watch
    int stillFrames = 0;
    for (int i = 0; i < 6; ++i) {
        const float before = runner()->jumprumTime;
        Run("frames 1");
        const float steps = (runner()->jumprumTime - before) / engine::Time::kFixedDeltaTime;
        EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "frame " << i;
        if (std::round(steps) == 0.0f) ++stillFrames;
    }
    EXPECT_EQ(stillFrames, 1) << "six frames of 1/60 s hold five physics steps";
    ASSERT_EQ(runner()->GetStatus(), State::JUMPUP);

    // At time scale 0 there are no physics steps, so the runner hangs still.
    world().time().SetTimeScale(0.0f);
    const float hung = Y();
    const float hungTime = runner()->jumprumTime;
    Run("frames 30");
    EXPECT_FLOAT_EQ(Y(), hung);
    EXPECT_FLOAT_EQ(runner()->jumprumTime, hungTime);
    world().time().SetTimeScale(1.0f);
}

TEST_F(Touch, MirnDoubleJumpsAndRefusesAThirdPress) {
    runner()->SetMirnMode(true);
    Run("tap");
    ASSERT_EQ(runner()->jumpCount, 1);
    Run("tap");
    EXPECT_EQ(runner()->jumpCount, 1) << "no second jump while still rising";
    for (int i = 0; i < 120 && runner()->GetStatus() == State::JUMPUP; ++i) Run("frames 1");
    ASSERT_EQ(runner()->GetStatus(), State::JUMPDOWN);
    Run("tap");
    EXPECT_EQ(runner()->jumpCount, 2) << "the double jump starts while falling";
    EXPECT_EQ(runner()->GetStatus(), State::JUMPUP);
    for (int i = 0; i < 120 && runner()->GetStatus() == State::JUMPUP; ++i) Run("frames 1");
    Run("tap");
    EXPECT_EQ(runner()->jumpCount, 2) << "a third press does nothing";
    EXPECT_NE(runner()->GetStatus(), State::JUMPUP);
    Land();
    Run("tap");
    EXPECT_EQ(runner()->jumpCount, 1) << "jumps again after landing";
}

TEST_F(Touch, ChangeButtonTogglesTheMirnModeOnARelease) {
    ASSERT_FALSE(runner()->IsMirnMode());
    PressChange();
    EXPECT_TRUE(runner()->IsMirnMode());
    Land();
    PressChange();
    EXPECT_FALSE(runner()->IsMirnMode());

    // A press that starts inside the button but ends outside is no button press.
    const engine::Rect r = touch()->ChangeButtonRect();
    Land();
    Run("drag " + std::to_string(r.x + 10.0f) + " " + std::to_string(r.y + 10.0f) + " 100 400 0.2");
    EXPECT_FALSE(runner()->IsMirnMode());
}

TEST_F(Touch, StandsAsideWhenARunControllerIsInTheScene) {
    // A run controller joining the scene takes over: the touch input disables itself before acting.
    Run("frames 1");
    world().CreateGameObject("IngameManager")->AddComponent<pimoly::IngameManager>();
    Run("frames 1");
    EXPECT_FALSE(touch()->enabled());
    Land();
    Run("tap");
    EXPECT_EQ(runner()->GetStatus(), State::WALK) << "no press reaches the runner through it any more";
}

TEST(TouchInGame, NeverRunsBesideTheRunController) {
    testsupport::HeadlessGame game({}, "game");
    ASSERT_TRUE(game.ok()) << game.error();
    game.Run("frames 5");
    auto* gc = pimoly::GameController::instance();
    ASSERT_NE(gc, nullptr);
    PlayerController* runner = gc->m_Player.get();
    ASSERT_NE(runner, nullptr);
    const float landY = runner->landY;
    const engine::Vector3 position = runner->gameObject().localPosition();

    auto* touch = game.world().CreateGameObject("TouchManager")->AddComponent<TouchManager>();
    touch->player = runner;
    game.Run("frames 2");
    EXPECT_FALSE(touch->enabled());
    EXPECT_FLOAT_EQ(runner->landY, landY) << "the runner was not moved to the touch input's ground";
    EXPECT_FLOAT_EQ(runner->gameObject().localPosition().y, position.y);
}

}  // namespace
