// Timed sequences: waits in scaled and real time, stopping by handle, name and deactivation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class Owner : public Component {};

// The coroutine keeps its own copies of the parameters, but the counter behind the pointer is
// written in a later frame, so it must live until the sequence has ended or been stopped.
Sequence WaitScaled(float seconds, int* done) {
    co_await WaitForSeconds(seconds);
    ++*done;
}

Sequence WaitReal(float seconds, int* done) {
    co_await WaitForSecondsRealtime(seconds);
    ++*done;
}

// Counts before it waits, so the total is one for the start plus one for each frame stepped. It
// has no end of its own, which makes it useful for showing that a stop really took effect.
Sequence CountFrames(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

// Frames until a sequence that waits 1 s ends, for each time scale.
TEST(Sequence, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
    struct Case {
        float timeScale;
        bool realTime;
        // The range is one frame wide because sixty additions of 1/60 may land just under or just
        // over one second.
        int minFrames;
        int maxFrames;  // -1: never within the limit
    };
    // At scale 3 each frame adds 3/60 = 0.05 s of scaled time, so one second takes 20 frames. At
    // scale 0 scaled time stands still and that wait can't end, while the real-time wait still
    // takes 60.
    const Case cases[] = {
        {1.0f, false, 60, 61}, {3.0f, false, 20, 21}, {0.0f, false, -1, -1},
        {1.0f, true, 60, 61},  {3.0f, true, 60, 61},  {0.0f, true, 60, 61},
    };
    for (const Case& c : cases) {
        World world;
        auto* owner = world.CreateGameObject("o")->AddComponent<Owner>();
        world.time().SetTimeScale(c.timeScale);
        int done = 0;
        owner->StartSequence(c.realTime ? WaitReal(1.0f, &done) : WaitScaled(1.0f, &done));
        int frames = 0;
        // The limit of 300 frames is what ends the loop for the frozen case. It is five times the
        // longest wait expected to finish.
        while (done == 0 && frames < 300) {
            world.Step(kFrame);
            ++frames;
        }
        const std::string label =
            std::string(c.realTime ? "real" : "scaled") + " at " + std::to_string(c.timeScale);
        if (c.maxFrames < 0) {
            EXPECT_EQ(done, 0) << label;
        } else {
            EXPECT_GE(frames, c.minFrames) << label;
            EXPECT_LE(frames, c.maxFrames) << label;
        }
    }
}

TEST(Sequence, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    World world;
    auto* owner = world.CreateGameObject("o")->AddComponent<Owner>();
    int ticks = 0;
    owner->StartSequence(CountFrames(&ticks));
    EXPECT_EQ(ticks, 1);
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(ticks, 3);
}

Sequence WaitForFlag(const bool* flag, int* done) {
    // The condition holds a pointer and reads the flag anew at each check, so a change made
    // between frames is seen. The flag must outlive the wait.
    co_await WaitUntil([flag] { return *flag; });
    ++*done;
}

TEST(Sequence, WaitUntilResumesInTheFirstFrameTheConditionHolds) {
    World world;
    auto* owner = world.CreateGameObject("o")->AddComponent<Owner>();
    bool flag = true;
    int done = 0;
    owner->StartSequence(WaitForFlag(&flag, &done));
    EXPECT_EQ(done, 0) << "even a true condition waits for the next frame";
    // Cleared before the first Step, to show that the true value at the start was not remembered:
    // only what the condition gives during a frame counts.
    flag = false;
    world.Step(kFrame);
    EXPECT_EQ(done, 0);
    flag = true;
    world.Step(kFrame);
    EXPECT_EQ(done, 1);
}

Sequence Child(std::vector<std::string>* log) {
    log->push_back("child begins");
    co_await WaitForSeconds(0.05f);
    log->push_back("child ends");
}

Sequence Parent(std::vector<std::string>* log) {
    log->push_back("parent begins");
    co_await Child(log);
    log->push_back("parent continues");
}

// The log already holds both "begins" entries when StartSequence returns, so the child also runs
// at once up to its own first wait. That wait of 0.05 s is about 3 frames, and ten steps leave
// ample room for the child to end, the parent to continue and the handle to stop counting as
// running.
TEST(Sequence, AwaitingASequenceRunsItAsAChild) {
    World world;
    auto* owner = world.CreateGameObject("o")->AddComponent<Owner>();
    std::vector<std::string> log;
    auto handle = owner->StartSequence(Parent(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
    for (int i = 0; i < 10; ++i) world.Step(kFrame);
    EXPECT_EQ(log.back(), "parent continues");
    EXPECT_FALSE(world.sequences().IsRunning(handle));
}

TEST(Sequence, StoppingByHandleNameAllAndDeactivation) {
    enum class How { Handle, Name, All, Deactivate, Destroy, DisableComponentOnly };
    struct Case {
        How how;
        bool stops;
    };
    for (const Case& c :
         {Case{How::Handle, true}, Case{How::Name, true}, Case{How::All, true}, Case{How::Deactivate, true},
          Case{How::Destroy, true}, Case{How::DisableComponentOnly, false}}) {
        World world;
        auto* go = world.CreateGameObject("o");
        auto* owner = go->AddComponent<Owner>();
        // Runs a sequence under the same name on another object, so a stop by name or a stop of
        // all that reached beyond its own component would show in otherTicks.
        auto* bystander = world.CreateGameObject("b")->AddComponent<Owner>();
        int ticks = 0;
        int otherTicks = 0;
        auto handle = owner->StartSequence(CountFrames(&ticks), "count");
        bystander->StartSequence(CountFrames(&otherTicks), "count");
        world.Step(kFrame);
        switch (c.how) {
            case How::Handle:
                owner->StopSequence(handle);
                break;
            case How::Name:
                owner->StopSequence("count");
                break;
            case How::All:
                owner->StopAllSequences();
                break;
            case How::Deactivate:
                go->SetActive(false);
                break;
            // The counter belongs to the test and not to the object, so it can still be read after
            // the destruction. Neither go nor owner is used again.
            case How::Destroy:
                world.Destroy(go);
                break;
            // The one case that must not stop anything: a disabled component on an active object
            // keeps its sequences running.
            case How::DisableComponentOnly:
                owner->SetEnabled(false);
                break;
        }
        // Taken after the stop, so the comparison below sees only the two later frames. The
        // bystander counts 1 at its start and 1 for each of three steps, which makes 4.
        const int before = ticks;
        world.Step(kFrame);
        world.Step(kFrame);
        EXPECT_EQ(ticks > before, !c.stops) << "case " << static_cast<int>(c.how);
        EXPECT_EQ(otherTicks, 4) << "another component's sequence with the same name keeps running";
    }
}

// The refusal comes before any of the body runs: the handle is false, and even the part ahead of
// the first wait, which would have set ticks to 1, is not executed.
TEST(Sequence, InactiveObjectCannotStartASequence) {
    World world;
    auto* go = world.CreateGameObject("o");
    auto* owner = go->AddComponent<Owner>();
    go->SetActive(false);
    int ticks = 0;
    EXPECT_FALSE(owner->StartSequence(CountFrames(&ticks)));
    EXPECT_EQ(ticks, 0);
}

// Steps over a time stream: the calls, what they passed and the frame in which the await ended.
struct StepLog {
    std::vector<float> progress;
    // Keeps -1 when the line after the await is not reached, either because the sequence was
    // stopped or because it is still waiting.
    int64_t endedIn = -1;
    // Compared with the number of calls including the current one, so 3 stops during the third
    // call. A size is never negative, so -1 matches none.
    int stopAtCall = -1;
    Component* owner = nullptr;
};

Sequence StepOver(float seconds, TimeStream stream, StepLog* log) {
    co_await OverSeconds(seconds, stream, [log](float t) {
        log->progress.push_back(t);
        if (static_cast<int>(log->progress.size()) == log->stopAtCall) log->owner->StopAllSequences();
    });
    log->endedIn = log->owner->world().time().frameCount();
}

// The first call comes at the start, in frame 1, and one more follows per frame. At normal speed
// 18.6 frames round up to 19 calls; at double speed 0.31 s is 9.3 frames, so 10. Frozen time gives
// the first call plus 60 more, 61 in all. Durations of zero or less give a single call with 1 in
// the starting frame, even with time frozen.
TEST(Sequence, OverSecondsStepsEveryFrameAndEndsOnExactlyOne) {
    struct Case {
        const char* what;
        float seconds;
        TimeStream stream;
        float timeScale;
        int deactivateAfter;  // frames after the start; -1 never
        int stopAtCall;       // the step stops its own sequence at this call; -1 never
        size_t calls;
        int64_t endedIn;  // -1: still waiting after 60 frames
    };
    // The first frame has passed when each starts, and that frame counts: 0.31 s is 18.6 frames.
    const Case cases[] = {
        {"real time", 0.31f, TimeStream::Real, 1.0f, -1, -1, 19, 19},
        {"real time ignores the time scale", 0.31f, TimeStream::Real, 3.0f, -1, -1, 19, 19},
        {"scaled time at double speed", 0.31f, TimeStream::Scaled, 2.0f, -1, -1, 10, 10},
        {"scaled time frozen", 0.31f, TimeStream::Scaled, 0.0f, -1, -1, 61, -1},
        {"owner deactivated mid-way", 0.31f, TimeStream::Real, 1.0f, 5, -1, 6, -1},
        {"the step stops its sequence", 0.31f, TimeStream::Real, 1.0f, -1, 3, 3, -1},
        {"zero duration", 0.0f, TimeStream::Scaled, 0.0f, -1, -1, 1, 1},
        {"negative duration", -1.0f, TimeStream::Real, 1.0f, -1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto* go = world.CreateGameObject("o");
        auto* owner = go->AddComponent<Owner>();
        world.time().SetTimeScale(c.timeScale);
        world.Step(kFrame);
        StepLog log;
        log.owner = owner;
        log.stopAtCall = c.stopAtCall;
        owner->StartSequence(StepOver(c.seconds, c.stream, &log));
        for (int i = 1; i <= 60; ++i) {
            // Deactivation comes just before the step that follows the given number of frames.
            // With 5 it happens at i = 6, leaving the starting call plus five, 6 in all. With -1
            // the comparison is against 0, which i never takes.
            if (i == c.deactivateAfter + 1) go->SetActive(false);
            world.Step(kFrame);
        }
        EXPECT_EQ(log.progress.size(), c.calls);
        EXPECT_EQ(log.endedIn, c.endedIn);
        for (size_t i = 0; i < log.progress.size(); ++i) {
            EXPECT_GE(log.progress[i], i ? log.progress[i - 1] : 0.0f) << i;
            EXPECT_LE(log.progress[i], 1.0f) << i;
        }
        ASSERT_FALSE(log.progress.empty());
        // Compared without tolerance because the last step must land on the end value itself.
        // After 19 frames about 0.317 s have passed, which would be 1.02 of the duration if it
        // were not limited.
        if (c.endedIn >= 0) {
            EXPECT_EQ(log.progress.back(), 1.0f);
        } else {
            EXPECT_LT(log.progress.back(), 1.0f);
        }
    }
}

class SelfStopper : public Component {
  public:
    // A coroutine gives up control at a co_await, so after the stop the body goes on to the next
    // one and stays there; the second increment is not reached. The body uses members, so the
    // component must exist whenever it is resumed.
    Sequence Run() {
        co_await NextFrame();
        ++steps;
        StopAllSequences();  // stopping the running sequence from inside must be safe
        co_await NextFrame();
        ++steps;
    }
    int steps = 0;
};

TEST(Sequence, ASequenceMayStopItself) {
    World world;
    auto* s = world.CreateGameObject("o")->AddComponent<SelfStopper>();
    s->StartSequence(s->Run());
    for (int i = 0; i < 5; ++i) world.Step(kFrame);
    EXPECT_EQ(s->steps, 1);
    // The stopped sequence must also leave the world's count, not merely stay suspended.
    EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

class Delayed : public Component {
  public:
    // Maps a name to a method, which is how Invoke and SendMessage find Fire from a string. The
    // table is static, so it is built on the first call and shared by all instances.
    const MessageTable& Messages() const override {
        static const MessageTable table = MessageTable::For<Delayed>({{"Fire", &Delayed::Fire}});
        return table;
    }
    void Fire() { fired.push_back(world().time().time()); }
    std::vector<double> fired;
};

// The time scale is changed after Invoke, so the delay follows the scale in force while it runs.
// At scale 2 one second takes 30 frames: after 29 only 0.97 s have passed. Two more steps, not
// one, allow for rounding.
TEST(Invoke, DelayedCallByNameRunsOnceAfterTheScaledDelayUnlessCancelled) {
    World world;
    auto* d = world.CreateGameObject("o")->AddComponent<Delayed>();
    d->Invoke("Fire", 1.0f);
    world.time().SetTimeScale(2.0f);
    for (int i = 0; i < 29; ++i) world.Step(kFrame);
    EXPECT_TRUE(d->fired.empty());
    EXPECT_TRUE(d->IsInvoking("Fire"));
    world.Step(kFrame);
    world.Step(kFrame);
    ASSERT_EQ(d->fired.size(), 1u);
    EXPECT_GE(d->fired[0], 1.0);
    EXPECT_FALSE(d->IsInvoking("Fire"));

    d->Invoke("Fire", 0.5f);
    d->CancelInvoke("Fire");
    // Sixty frames at scale 2 are two seconds, four times the cancelled delay, so a call that was
    // still pending would have shown up.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    EXPECT_EQ(d->fired.size(), 1u);
}

// The result tells whether some component took the message. Owner has no such entry and is passed
// over without spoiling the result. The counts are read last, so they also prove that the send to
// the inactive object reached nobody.
TEST(Messages, SentByNameToEveryComponentThatHasItButNotToInactiveObjects) {
    World world;
    auto* go = world.CreateGameObject("o");
    auto* a = go->AddComponent<Delayed>();
    auto* b = go->AddComponent<Delayed>();
    go->AddComponent<Owner>();
    EXPECT_TRUE(go->SendMessage("Fire"));
    EXPECT_FALSE(go->SendMessage("Missing"));
    go->SetActive(false);
    EXPECT_FALSE(go->SendMessage("Fire"));
    EXPECT_EQ(a->fired.size(), 1u);
    EXPECT_EQ(b->fired.size(), 1u);
}

}  // namespace
}  // namespace engine
