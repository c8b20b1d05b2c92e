// Sprite animators: controllers from JSON, triggers, exit time, frame events, time modes and bad data; the
// timeline reader's bad data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestData.h"

namespace engine {
namespace {

using Strings = std::vector<std::string>;

// Binary fractions, so frame boundaries fall exactly where the test expects them.
constexpr double kStep = 1.0 / 16.0;
// Resource paths under tests/data, read while it stands for the assets (TestDataAsAssets).
const char* const kRunner = "animation/runner";      // walk 2 x 0.125 s, jump 2 x 0.25 s, landing 4 x 0.125 s
// Serves the tests that need a second controller whose states and triggers differ from the
// runner's. It enters at default, and a drop trigger moves it to drop.
const char* const kObstacle = "animation/obstacle";  // default, drop

// Hears the frame events of the test controllers, in order.
class Recorder : public Component {
  public:
    // Public so that a test can compare the whole sequence at once, or clear it between two phases
    // of one animator.
    Strings heard;
    // Optional hook, called with each event name while the animator is still delivering it. It
    // lets a test change the animator from inside its own advance.
    std::function<void(const std::string&)> onHeard;

    const MessageTable& Messages() const override {
        // Built once and shared by all recorders. The strings are the event names used in the test
        // JSON, so a new event there needs both a handler and an entry here before a test can
        // expect to hear it.
        static const MessageTable table = MessageTable::For<Recorder>({
            {"OnStep", &Recorder::OnStep},
            {"OnJumpStart", &Recorder::OnJumpStart},
            {"OnLand1", &Recorder::OnLand1},
            {"OnLand2", &Recorder::OnLand2},
            {"OnLand3", &Recorder::OnLand3},
            {"CallbackAnimation", &Recorder::CallbackAnimation},
        });
        return table;
    }

  private:
    // The name is stored before the hook runs, so the event is on record even if the hook stops
    // the animator. The hook gets a reference into heard and must not clear or append to that list
    // while it still uses the name.
    void Hear(const char* name) {
        heard.emplace_back(name);
        if (onHeard) onHeard(heard.back());
    }
    void OnStep() { Hear("OnStep"); }
    void OnJumpStart() { Hear("OnJumpStart"); }
    void OnLand1() { Hear("OnLand1"); }
    void OnLand2() { Hear("OnLand2"); }
    void OnLand3() { Hear("OnLand3"); }
    void CallbackAnimation() { Hear("CallbackAnimation"); }
};

// Gives each test a fresh world with one animator, tamo, already in the runner's entry state but
// not yet stepped. Tests that need more animators call Add, and all of them then advance together
// with each world step.
class AnimatorTest : public testing::Test {
  protected:
    void SetUp() override {
        // The controller cache outlives a single test, so it is emptied before and after each one.
        // Otherwise a test could be handed a controller loaded by an earlier test.
        AnimatorController::ClearCache();
        runner = AnimatorController::Load(kRunner);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // runner, animator and recorder without checking them.
        ASSERT_NE(runner, nullptr);
        animator = Add("tamo", runner);
        recorder = &RecorderOf(*animator);
    }
    void TearDown() override { AnimatorController::ClearCache(); }

    // An object with a sprite renderer, a recorder and an animator playing the controller.
    Animator* Add(std::string name, std::shared_ptr<const AnimatorController> controller) {
        // The renderer and the recorder are added first because SetController shows the entry
        // state's first frame at once. The returned pointer is not owned by the caller; the object
        // belongs to the world.
        GameObject* object = world.CreateGameObject(std::move(name));
        object->AddComponent<SpriteRenderer>();
        object->AddComponent<Recorder>();
        Animator* a = object->AddComponent<Animator>();
        a->SetController(std::move(controller));
        return a;
    }
    void Steps(int count) {
        // Each pass is one whole frame of 0.0625 s, so Steps(2) is one 0.125 s sprite frame. A
        // count is not the same as one long step: triggers are looked at in each of the frames.
        for (int i = 0; i < count; ++i) world.Step(kStep);
    }
    // The sprite shown, or the placeholder's name.
    static std::string Shown(const Animator& a) {
        // The renderer is used without a null check, so this works just for objects that have one,
        // as those made by Add do. The placeholder prefix keeps a missing "ghost" from comparing
        // equal to a real sprite named ghost.
        const auto* r = a.gameObject().GetComponent<SpriteRenderer>();
        if (r->sprite) return r->sprite->name();
        return "placeholder " + r->missingSpriteName();
    }
    // With several recorders on one object this gives the first one added, which the test with two
    // listeners depends on. It must not be called for an object without a recorder.
    static Recorder& RecorderOf(const Animator& a) { return *a.gameObject().GetComponent<Recorder>(); }

    // Declared before the world, so the test folder stands in for the assets before anything is
    // loaded and is let go after the world has been destroyed.
    testsupport::TestDataAsAssets testData;
    World world;
    std::shared_ptr<const AnimatorController> runner;
    Recorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheSpriteFollowsTheFramesAndLoops) {
    // The entry state shows at once, before any frame runs.
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(Shown(*animator), "walk_0");
    // 0.0625 s is half of the first frame, so the sprite must not change yet.
    Steps(1);
    EXPECT_EQ(Shown(*animator), "walk_0");
    Steps(1);  // 0.125 s: the second frame, and its event
    EXPECT_EQ(Shown(*animator), "walk_1");
    EXPECT_EQ(recorder->heard, Strings{"OnStep"});
    Steps(2);  // 0.25 s: round again
    EXPECT_EQ(Shown(*animator), "walk_0");
    // Normalized time counts whole passes and does not wrap: 0.25 s of a 0.25 s loop reads 1.0
    // although the first frame is on show again.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f);
    // Ten steps in all make 0.625 s. The second frame begins at 0.125, 0.375 and 0.625 s, so the
    // third event falls exactly on the end of this stretch and must be counted, and 0.625 / 0.25
    // gives 2.5.
    Steps(6);  // 0.625 s: two more passes through the second frame, each with its event once
    EXPECT_EQ(Shown(*animator), "walk_1");
    EXPECT_EQ(recorder->heard, (Strings{"OnStep", "OnStep", "OnStep"}));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 2.5f);
}

TEST_F(AnimatorTest, TriggersMoveFromTheirStateOrFromAnyState) {
    struct Case {
        const char* from;
        const char* trigger;
        const char* to;
        // Compared with IsTriggerSet after the step: a transition uses its trigger up, while a
        // trigger that nothing took stays pending.
        bool stillSet;  // no transition took it
    };
    const Case cases[] = {
        {"walk", "jump", "jump", false},        // from its own state
        {"jump", "landing", "landing", false},  //
        {"walk", "dead", "dead", false},        // from any state
        {"landing", "dead", "dead", false},     //
        {"dead", "dead", "dead", false},        // any state includes the state itself
        {"walk", "landing", "walk", true},      // no transition from walk uses it
        {"jump", "jump", "jump", true},         //
        {"walk", "fever", "walk", true},        // no transition uses it at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " + " + c.trigger);
        // Each case gets its own animator in the shared world. The earlier ones keep running, but
        // triggers and states belong to one animator, so they do not disturb the case under test.
        Animator* a = Add(c.from, runner);
        ASSERT_TRUE(a->Play(c.from));
        a->SetTrigger(c.trigger);
        EXPECT_EQ(a->currentState(), c.from) << "a trigger is taken by the next advance, not at once";
        // One step of 0.0625 s is enough to take a trigger, yet far shorter than jump or landing
        // at 0.5 s, so a state change here cannot come from an exit time.
        Steps(1);
        EXPECT_EQ(a->currentState(), c.to);
        EXPECT_EQ(a->IsTriggerSet(c.trigger), c.stillSet);
    }
}

TEST_F(AnimatorTest, APendingTriggerWaitsForAStateThatUsesIt) {
    animator->SetTrigger("landing");
    // 0.5 s is two full passes of walk. Neither time nor looping makes the animator drop a trigger
    // that walk has no transition for.
    Steps(8);
    EXPECT_EQ(animator->currentState(), "walk");
    animator->SetTrigger("jump");
    // Both landing and jump are set now. Walk can use just jump, and the step ends there even
    // though jump could take landing at once; that waits for the next step.
    Steps(1);
    EXPECT_EQ(animator->currentState(), "jump") << "one transition per advance";
    Steps(1);
    EXPECT_EQ(animator->currentState(), "landing") << "the old trigger fires as soon as a transition uses it";
    EXPECT_FALSE(animator->IsTriggerSet("landing"));

    // Reset, it is gone for good.
    Animator* other = Add("other", runner);
    other->SetTrigger("landing");
    // Set twice and reset once: a trigger is a flag and not a counter, so a single reset clears
    // both calls.
    other->SetTrigger("landing");
    other->ResetTrigger("landing");
    other->SetTrigger("jump");
    // The first step takes jump. The second is where a landing trigger that had survived the reset
    // would fire, as it did for the first animator above; jump itself lasts 0.5 s and cannot end
    // this soon.
    Steps(2);
    EXPECT_EQ(other->currentState(), "jump");
}

TEST_F(AnimatorTest, ExitTimeCarriesTheLeftOverTimeAndAStateWithoutExitHolds) {
    ASSERT_TRUE(animator->Play("jump"));
    EXPECT_EQ(Shown(*animator), "jump_0");
    Steps(4);  // 0.25 s
    EXPECT_EQ(Shown(*animator), "jump_1");
    // 0.25 s of jump's 0.5 s. The second frame starts exactly here, so a frame's start time
    // belongs to that frame and not to the one before it.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.5f);
    Steps(5);  // 0.5625 s: jump ended at 0.5, walk has played 0.0625 s of its 0.25 s
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(Shown(*animator), "walk_0");
    // The 0.0625 s beyond jump's end are handed on to walk: 0.0625 / 0.25 = 0.25. If the exit
    // dropped the remainder this would read 0, and chained states would drift behind the clock.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.25f);

    ASSERT_TRUE(animator->Play("dead"));
    // 2.5 s in a state that neither loops nor has an exit. Its normalized time stops at 1.0
    // instead of growing as it does for a loop, and its last frame stays up.
    Steps(40);
    EXPECT_EQ(animator->currentState(), "dead");
    EXPECT_EQ(Shown(*animator), "dead_0");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f);
    // Each event is there once, so holding the last frame does not repeat its event. There is no
    // OnStep because walk was left 0.0625 s in, before its second frame at 0.125 s.
    EXPECT_EQ(recorder->heard, (Strings{"OnJumpStart", "CallbackAnimation"}));
}

TEST_F(AnimatorTest, PlayKeepsTheCurrentStateUnlessToldWhereToStart) {
    ASSERT_TRUE(animator->Play("landing"));
    // 0.1875 s lies inside landing's second frame, which runs from 0.125 to 0.25 s, so OnLand1 has
    // been heard. A restart by the next call would show land_0 instead.
    Steps(3);
    ASSERT_TRUE(animator->Play("landing"));
    EXPECT_EQ(Shown(*animator), "land_1") << "playing the current state again changes nothing";
    // An explicit start time restarts even the current state: 0.5 of 0.5 s is 0.25 s, where the
    // third frame begins. The sprite changes inside the call, while that frame's event waits for
    // the next advance.
    ASSERT_TRUE(animator->Play("landing", 0.5f));  // skips frame 1's event, frame 2's still fires
    EXPECT_EQ(Shown(*animator), "land_2");
    Steps(1);
    EXPECT_EQ(recorder->heard, (Strings{"OnLand1", "OnLand2"}));
    // An unknown name is answered with false and leaves the current state playing.
    EXPECT_FALSE(animator->Play("fly"));
    EXPECT_EQ(animator->currentState(), "landing");
}

TEST_F(AnimatorTest, EventsFireOncePerPassInOrderWhenABigStepSkipsFrames) {
    // One frame of 0.625 s: all of landing (events listed out of order), then 0.125 s of walk.
    animator->speed = 10.0f;
    ASSERT_TRUE(animator->Play("landing"));
    world.Step(kStep);
    EXPECT_EQ(recorder->heard, (Strings{"OnLand1", "OnLand2", "OnLand3", "OnStep"}));
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_EQ(Shown(*animator), "walk_1");

    // 1.25 s of a 0.25 s loop from its second frame: five more passes through that frame, no more.
    recorder->heard.clear();
    // Walk stands at 0.125 s and gets 0.0625 x 20 = 1.25 s, ending at 1.375 s, or 5.5 passes. The
    // second frame begins again at 0.375, 0.625, 0.875, 1.125 and 1.375 s: five events, as the one
    // at 0.125 s was already sent.
    animator->speed = 20.0f;
    world.Step(kStep);
    EXPECT_EQ(recorder->heard, Strings(5, "OnStep"));
    EXPECT_EQ(Shown(*animator), "walk_1");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 5.5f);
}

TEST_F(AnimatorTest, AnEventThatChangesTheStateEndsTheAdvance) {
    struct Case {
        const char* what;
        // Run from inside the delivery of OnLand1, in the middle of an advance that has time left
        // for three more events.
        std::function<void(Animator&)> change;
        const char* state;
    };
    const auto obstacle = AnimatorController::Load(kObstacle);
    ASSERT_NE(obstacle, nullptr);
    const Case cases[] = {
        {"Play", [](Animator& a) { a.Play("dead"); }, "dead"},
        {"a new controller", [&](Animator& a) { a.SetController(obstacle); }, "default"},
        {"disabling", [](Animator& a) { a.SetEnabled(false); }, "landing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held by the animator alone, so replacing it from an event must not free what is being played.
        Animator* a = Add(c.what, AnimatorController::Parse(*Resources::LoadText(kRunner)));
        // The hook copies the change and the pointer, so it does not depend on the loop variable.
        // It reacts to OnLand1 alone, because any later event means the advance went on when it
        // should have ended.
        RecorderOf(*a).onHeard = [a, change = c.change](const std::string& event) {
            if (event == "OnLand1") change(*a);
        };
        // Still hears the event being delivered when the first listener changes the state.
        const Recorder* later = a->gameObject().AddComponent<Recorder>();
        a->speed = 10.0f;
        ASSERT_TRUE(a->Play("landing"));
        // The step is worth 0.625 s at speed 10. Left alone it would also send OnLand2, OnLand3
        // and OnStep, as in the big-step test, so hearing one event shows that the remaining time
        // was dropped.
        world.Step(kStep);
        EXPECT_EQ(RecorderOf(*a).heard, Strings{"OnLand1"});
        EXPECT_EQ(later->heard, Strings{"OnLand1"});
        // Checked after the whole step, so time left over must not have moved the state chosen by
        // the event any further. A disabled animator still reports the state it was in.
        EXPECT_EQ(a->currentState(), c.state);
    }
}

TEST_F(AnimatorTest, ReplacingTheControllerStartsAtItsEntryWithNoTriggers) {
    const auto obstacle = AnimatorController::Load(kObstacle);
    ASSERT_NE(obstacle, nullptr);
    ASSERT_TRUE(animator->Play("jump"));
    animator->SetTrigger("drop");  // the runner has no use for it; it stays set until the swap
    Steps(2);
    animator->SetController(obstacle);
    // The new entry state and its sprite are in place as soon as SetController returns, without a
    // step.
    EXPECT_EQ(animator->currentState(), "default");
    EXPECT_EQ(Shown(*animator), "obstacle_0");
    // Time for the old drop trigger to do harm: the obstacle does have a use for it, so had it
    // survived the swap the state would be drop by now.
    Steps(2);
    EXPECT_EQ(animator->currentState(), "default");

    animator->SetTrigger("drop");
    Steps(1);
    EXPECT_EQ(Shown(*animator), "obstacle_drop");
    // Setting the controller that is already there must not restart it. The state is drop at this
    // point, so a restart would show up as default.
    animator->SetController(obstacle);
    EXPECT_EQ(animator->currentState(), "drop") << "the same controller again changes nothing";

    // No controller: nothing happens, the sprite stays as it was.
    animator->SetController(nullptr);
    // Without a controller the calls are still allowed: a trigger leads nowhere, Play returns
    // false, stepping leaves the sprite alone, and the state name is empty.
    animator->SetTrigger("default");
    EXPECT_FALSE(animator->Play("default"));
    Steps(4);
    EXPECT_EQ(animator->currentState(), "");
    EXPECT_EQ(Shown(*animator), "obstacle_drop");
}

TEST_F(AnimatorTest, ReactivationStartsAgainUnlessTheStateIsKept) {
    Animator* kept = Add("kept", runner);
    kept->keepStateOnDisable = true;
    // Both animators go through the same steps, so the difference afterwards comes from
    // keepStateOnDisable alone. Dead has no transition on jump, so for the kept one the trigger
    // stays pending.
    for (Animator* a : {animator, kept}) {
        ASSERT_TRUE(a->Play("dead"));
        a->SetTrigger("jump");
        a->gameObject().SetActive(false);
        a->gameObject().SetActive(true);
    }
    // Needed to show that the trigger was cleared as well: a restarted walk that still had it
    // would be in jump after this step.
    Steps(1);
    EXPECT_EQ(animator->currentState(), "walk");
    EXPECT_FALSE(animator->IsTriggerSet("jump"));
    EXPECT_EQ(kept->currentState(), "dead");
    EXPECT_TRUE(kept->IsTriggerSet("jump"));
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesScaledAnimatorsOnly) {
    Animator* ui = Add("ui", runner);
    ui->updateMode = AnimatorUpdateMode::UnscaledTime;
    // The factor applies to the time scaled animators receive. The step length is still 0.0625 s
    // for the unscaled one, which therefore reaches its second frame and its event in two steps.
    world.time().SetTimeScale(0.0f);
    Steps(2);
    EXPECT_EQ(Shown(*animator), "walk_0");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
    EXPECT_EQ(Shown(*ui), "walk_1");
    EXPECT_EQ(RecorderOf(*ui).heard, Strings{"OnStep"});

    // The state machine still answers: a trigger switches to the first frame of the new state.
    animator->SetTrigger("jump");
    // The first of these steps takes the trigger, and the other seven show that no time enters the
    // new state. It stays at its first frame with normalized time 0.
    Steps(8);
    EXPECT_EQ(animator->currentState(), "jump");
    EXPECT_EQ(Shown(*animator), "jump_0");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);

    world.time().SetTimeScale(2.0f);
    // 2 steps x 0.0625 s x 2 = 0.25 s, the length of jump's first frame. The state picks up from
    // 0, so nothing was saved up while time stood still.
    Steps(2);  // 0.25 s of animation time
    EXPECT_EQ(Shown(*animator), "jump_1");
}

TEST_F(AnimatorTest, ControllersAreKeptByPathAndAtlas) {
    EXPECT_EQ(AnimatorController::Load(kRunner), runner);
    const auto atlas = SpriteAtlas::LoadFolder(testsupport::TestDataPath("animation/sprites"));
    ASSERT_NE(atlas, nullptr);
    const auto withAtlas = AnimatorController::Load(kRunner, atlas);
    ASSERT_NE(withAtlas, nullptr);
    // The same path with a given atlas is a separate cache entry. Sharing one would hand a caller
    // sprites from an atlas it did not ask for.
    EXPECT_NE(withAtlas, runner);
    EXPECT_EQ(withAtlas->atlas(), atlas);
    EXPECT_EQ(AnimatorController::Load(kRunner, atlas), withAtlas);
    AnimatorController::ClearCache();
    // The fixture still holds the old controller, so its address cannot be reused by the new one.
    // Unequal pointers therefore prove that the file was read again.
    EXPECT_NE(AnimatorController::Load(kRunner), runner);
}

TEST(AnimatorControllerTest, BadDataGivesNoController) {
    struct Case {
        const char* what;
        const char* json;
        const char* error;  // part of the reason
    };
    // Each document has one fault, so the reason can be tied to it. Some need care to stay that
    // way: a state loops unless told otherwise, so the case with both trigger and exit sets loop
    // to false to keep the looping-exit fault out. Event frames count from 0, which makes frame 1
    // of a one-frame state out of range.
    const Case cases[] = {
        {"not JSON", "{\"states\":", "not valid JSON"},
        {"not an object", "[]", "not a JSON object"},
        {"no states", "{}", "states"},
        {"empty states", "{\"states\":[]}", "states"},
        {"a state without a name", "{\"states\":[{\"fps\":8,\"frames\":[\"a\"]}]}", "no name"},
        {"two states of one name",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]},{\"name\":\"a\",\"fps\":8,\"frames\":["
         "\"a\"]}]}",
         "two states"},
        {"no frames", "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[]}]}", "frames"},
        {"a frame without a duration", "{\"states\":[{\"name\":\"a\",\"frames\":[\"a\"]}]}", "no duration"},
        {"zero fps", "{\"states\":[{\"name\":\"a\",\"fps\":0,\"frames\":[\"a\"]}]}", "fps"},
        {"fps as text", "{\"states\":[{\"name\":\"a\",\"fps\":\"8\",\"frames\":[\"a\"]}]}", "fps"},
        {"a negative duration",
         "{\"states\":[{\"name\":\"a\",\"frames\":[{\"sprite\":\"a\",\"duration\":-1}]}]}", "duration"},
        {"a frame that is a number", "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[3]}]}", "frames[0]"},
        {"loop as text", "{\"states\":[{\"name\":\"a\",\"fps\":8,\"loop\":\"yes\",\"frames\":[\"a\"]}]}",
         "loop"},
        {"an event past the last frame",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"],\"events\":[{\"frame\":1,\"name\":\"E\"}]"
         "}]}",
         "frame"},
        {"an event between frames",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\",\"b\"],\"events\":[{\"frame\":0.5,"
         "\"name\":\"E\"}]}]}",
         "frame"},
        {"an event without a name",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"],\"events\":[{\"frame\":0}]}]}",
         "no name"},
        {"an unknown entry", "{\"entry\":\"b\",\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}]}",
         "entry"},
        {"a transition to an unknown state",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],"
         "\"transitions\":[{\"from\":\"*\",\"trigger\":\"t\",\"to\":\"b\"}]}",
         "no state \"b\""},
        {"a transition from an unknown state",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],"
         "\"transitions\":[{\"from\":\"b\",\"trigger\":\"t\",\"to\":\"a\"}]}",
         "no state \"b\""},
        {"a transition without from",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],\"transitions\":[{\"trigger\":\"t\","
         "\"to\":\"a\"}]}",
         "from"},
        {"a transition with neither trigger nor exit",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],\"transitions\":[{\"from\":\"a\","
         "\"to\":\"a\"}]}",
         "either"},
        {"a transition with both",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"loop\":false,\"frames\":[\"a\"]}],"
         "\"transitions\":[{\"from\":\"a\",\"trigger\":\"t\",\"exit\":true,\"to\":\"a\"}]}",
         "either"},
        {"an exit from a looping state",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],"
         "\"transitions\":[{\"from\":\"a\",\"exit\":true,\"to\":\"a\"}]}",
         "loops"},
        {"an atlas that is not a path",
         "{\"atlas\":5,\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}]}", "atlas"},
        {"a state that is a number", "{\"states\":[0]}", "states[0] is not an object"},
        {"events that are no list",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"],\"events\":{}}]}", "events must be"},
        {"an event that is a number",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"],\"events\":[7]}]}", "events[0]"},
        {"a transition that is a number",
         "{\"states\":[{\"name\":\"a\",\"fps\":8,\"frames\":[\"a\"]}],\"transitions\":[0]}",
         "transitions[0]"},
        {"fps past the float range", "{\"states\":[{\"name\":\"a\",\"fps\":1e300,\"frames\":[\"a\"]}]}",
         "fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh for each case, so a reason left from the previous one cannot satisfy the search
        // below.
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.json, nullptr, &error), nullptr);
        // Looks for a part of the reason and prints the whole text on failure, so wording around
        // the key phrase may change without breaking the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AnimatorControllerTest, AFileThatIsMissingOrBrokenGivesNoController) {
    // There is no fixture here, so the test sets up the data folder itself. It must stay in scope
    // for as long as files are loaded.
    const testsupport::TestDataAsAssets testData;
    for (const char* path : {"animation/none", "animation/broken", "../animation/runner", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AnimatorController::Load(path), nullptr);
    }
}

// Missing art is no reason to stop: states and events run, the frames show placeholders.
TEST(AnimatorControllerTest, MissingSpritesShowPlaceholders) {
    const testsupport::TestDataAsAssets testData;
    const char* const json = R"({"atlas":"animation/no_such_atlas","states":[
        {"name":"a","fps":8,"frames":["walk_0","walk_1"],"events":[{"frame":1,"name":"CallbackAnimation"}]}]})";
    const auto atlas = SpriteAtlas::LoadFolder(testsupport::TestDataPath("animation/sprites"));
    ASSERT_NE(atlas, nullptr);
    // The atlas named in the JSON cannot be found, yet parsing must still give a controller, as
    // the assertion in the loop demands.
    const auto noAtlas = AnimatorController::Parse(json);
    // Here the atlas is real and is passed in. It has walk_0 but no ghost, so the animator has to
    // go from a real sprite to a placeholder between two frames.
    const auto noSprite = AnimatorController::Parse(
        R"({"states":[{"name":"a","fps":8,"frames":["walk_0","ghost"],"events":[{"frame":1,"name":"CallbackAnimation"}]}]})",
        atlas);
    struct Case {
        const char* what;
        std::shared_ptr<const AnimatorController> controller;
        // Null means that even the first frame has no sprite, and the renderer must name the
        // missing one instead.
        const char* first;
    };
    for (const Case& c : {Case{"no atlas", noAtlas, nullptr}, Case{"no sprite", noSprite, "walk_0"}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.controller, nullptr);
        World world;
        GameObject* object = world.CreateGameObject("tamo");
        auto* renderer = object->AddComponent<SpriteRenderer>();
        auto* recorder = object->AddComponent<Recorder>();
        auto* animator = object->AddComponent<Animator>();
        animator->SetController(c.controller);
        if (c.first) {
            ASSERT_NE(renderer->sprite, nullptr);
            EXPECT_EQ(renderer->sprite->name(), c.first);
        } else {
            EXPECT_EQ(renderer->sprite, nullptr);
            EXPECT_EQ(renderer->missingSpriteName(), "walk_0");
        }
        // At 8 fps a frame lasts 0.125 s, so one step lands exactly on the second frame and its
        // event.
        world.Step(0.125);
        // The case that began with walk_0 matters most: the old sprite must be taken away, or the
        // missing frame would go unnoticed behind it.
        EXPECT_EQ(renderer->sprite, nullptr);
        EXPECT_EQ(renderer->missingSpriteName(), c.first ? "ghost" : "walk_1");
        EXPECT_TRUE(renderer->worldBounds().has_value()) << "the placeholder is drawn";
        EXPECT_EQ(recorder->heard, Strings{"CallbackAnimation"});
    }
}

// Timeline files are packaged, but one written wrongly must be refused with its reason, never throw.
TEST(TimelineClipsTest, BadDocumentsAreRefusedWithTheirReason) {
    struct Case {
        const char* json;
        const char* error;  // part of the reason
    };
    // Several pairs mark a fine line. A duration may be left out, but null is refused. 1e39 and
    // 1e300 are valid JSON numbers and fit a double, yet exceed the float range of about 3.4e38,
    // so they are refused too.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"[]", "not a JSON object"},
        {R"({"animations":{}})", "animations must be a list"},
        {R"({"animations":[0]})", "animations[0] is not an object"},
        {R"({"animations":[{"duration":1}]})", "no name"},
        {R"({"animations":[{"name":7}]})", "no name"},
        {R"({"animations":[{"name":"a","tracks":[0]}]})", "tracks[0] is not an object"},
        {R"({"animations":[{"name":"a","tracks":5}]})", "tracks must be a list"},
        {R"({"animations":[{"name":"a","tracks":{"property":"x"}}]})", "tracks must be a list"},
        {R"({"animations":[{"name":"a","tracks":[{"keys":[]}]}]})", "no property"},
        {R"({"animations":[{"name":"a","tracks":[{"property":3}]}]})", "no property"},
        {R"({"animations":[{"name":"a","tracks":[{"property":"x","keys":{}}]}]})", "keys must be a list"},
        {R"({"animations":[{"name":"a","tracks":[{"property":"x","keys":[[0]]}]}]})", "keys[0]"},
        {R"({"animations":[{"name":"a","tracks":[{"property":"x","keys":[[0,"1"]]}]}]})", "keys[0]"},
        {R"({"animations":[{"name":"a","tracks":[{"property":"x","keys":[[1e300,1]]}]}]})", "keys[0]"},
        {R"({"animations":[{"name":"a","events":[0]}]})", "events[0] is not an object"},
        {R"({"animations":[{"name":"a","events":"E"}]})", "events must be a list"},
        {R"({"animations":[{"name":"a","events":[{"time":0}]}]})", "events[0] has no name"},
        {R"({"animations":[{"name":"a","events":[{"name":"E","time":"0"}]}]})", "time must be"},
        {R"({"animations":[{"name":"a","duration":"1"}]})", "duration must be"},
        {R"({"animations":[{"name":"a","duration":-1}]})", "duration must be"},
        {R"({"animations":[{"name":"a","duration":1e39}]})", "duration must be"},
        {R"({"animations":[{"name":"a","duration":null}]})", "duration must be"},
        // A later animation's fault refuses the whole file.
        {R"({"animations":[{"name":"a"},{"name":"b","tracks":[[]]}]})", "animations[1] (\"b\"): tracks[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        // An empty optional is the sign of refusal; the reason is written to the string passed in.
        EXPECT_FALSE(ParseTimelineClips(c.json, &error).has_value());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // What may be left out reads as nothing; events and keys come in time order.
    const auto clips = ParseTimelineClips(
        R"({"animations":[{"name":"bare"},{"name":"full","duration":2,"tracks":[{"property":"x",
            "keys":[[1,10],[0,0]]}],"events":[{"name":"Late","time":1.5},{"name":"Start"}]}]})");
    ASSERT_TRUE(clips.has_value());
    ASSERT_EQ(clips->size(), 2u);
    // A clip with nothing but a name is valid and has zero length, no tracks and no events, so
    // code that plays clips must cope with a duration of 0.
    EXPECT_EQ((*clips)[0].duration, 0.0f);
    EXPECT_TRUE((*clips)[0].tracks.empty());
    EXPECT_TRUE((*clips)[0].events.empty());
    const TimelineClip& full = (*clips)[1];
    ASSERT_EQ(full.tracks.size(), 1u);
    // The keys are given as (1, 10) then (0, 0). Half-way between them gives 5 once they are
    // sorted by time and joined by a straight line.
    EXPECT_EQ(full.tracks[0].Evaluate(0.5f), 5.0f);
    ASSERT_EQ(full.events.size(), 2u);
    // Start has no time and counts as 0, which puts it ahead of Late at 1.5 although it comes
    // second in the file.
    EXPECT_EQ(full.events[0].name, "Start");
    EXPECT_EQ(full.events[1].name, "Late");
}

}  // namespace
}  // namespace engine
