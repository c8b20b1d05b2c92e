// The component lifecycle contract: order of notices across objects created and destroyed mid-frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Recorder writes each notice it receives as "id.Notice" into a log owned by the test, and the
// tests compare that log with an exact expected order. Each test declares the log before the
// World, so the log outlives the components that hold a raw pointer to it. Objects are built and
// toggled directly or from inside an update, World::Step moves time on, and clearing the log
// between phases separates the setup notices from those being checked.
class Recorder : public Component {
  public:
    Recorder(Log* log, std::string id) : log_(log), id_(std::move(id)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            // The reaction is moved out and the member set to null before the call, so it runs
            // once, and it may assign a new onUpdate without destroying the function that is still
            // running. The explicit null is needed because a moved-from std::function has an
            // unspecified state.
            auto fn = std::move(onUpdate);
            onUpdate = nullptr;
            fn(*this);
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

    std::function<void(Recorder&)> onUpdate;
    // Fixed steps run on their own clock, so whether a given frame contains one depends on the
    // time built up so far. They stay out of the log unless a test asks for them, which keeps the
    // expected frame sequences exact.
    bool logFixed = false;

  private:
    void Note(const std::string& what) {
        if (what == "FixedUpdate" && !logFixed) return;
        log_->push_back(id_ + "." + what);
    }
    Log* log_;
    std::string id_;
};

constexpr double kFrame = 1.0 / 60.0;

TEST(Lifecycle, CreationOutsideBatchAwakesAndEnablesAtOnceAndStartsBeforeFirstUpdate) {
    Log log;
    World world;
    auto* go = world.CreateGameObject("a");
    // With no batch open and the object active, AddComponent itself delivers Awake and OnEnable.
    // The log holds both before any Step; Start is left to the first frame.
    go->AddComponent<Recorder>(&log, "a");
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));
    log.clear();
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, BatchAwakesAfterTheWholeTreeIsBuilt) {
    Log log;
    World world;
    Recorder* child = nullptr;
    {
        // The inner braces matter: the batch's destructor at the closing brace releases the
        // withheld notices. They come object by object, parent first, so p is already enabled when
        // c awakes.
        World::BuildBatch batch(world);
        auto* parent = world.CreateGameObject("p");
        parent->AddComponent<Recorder>(&log, "p");
        auto* c = world.CreateGameObject("c", parent);
        child = c->AddComponent<Recorder>(&log, "c");
        EXPECT_TRUE(log.empty()) << "nothing awakes before the batch closes";
    }
    EXPECT_EQ(log, (Log{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
    EXPECT_TRUE(child->awoken());
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivationOnly) {
    Log log;
    World world;
    auto* go = world.CreateGameObject("a");
    // Deactivated before the component is added, so AddComponent finds an inactive object and
    // sends nothing, and the step that follows stays silent too.
    go->SetActive(false);
    go->AddComponent<Recorder>(&log, "a");
    world.Step(kFrame);
    EXPECT_TRUE(log.empty());
    // The first activation brings Awake and OnEnable; the later toggles bring only OnDisable and
    // OnEnable. Start still comes once, in the next step, although the component was enabled twice
    // before it.
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable", "a.Start", "a.Update",
                        "a.LateUpdate"}));
}

TEST(Lifecycle, ParentDeactivationReachesChildrenAndActiveInHierarchy) {
    Log log;
    World world;
    auto* parent = world.CreateGameObject("p");
    auto* child = world.CreateGameObject("c", parent);
    child->AddComponent<Recorder>(&log, "c");
    log.clear();
    parent->SetActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // The child is already inactive through its parent, so clearing its own flag logs nothing. It
    // does keep the child off when the parent returns, and the second notice comes only when the
    // child's own flag is set again.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
    child->SetActive(true);
    EXPECT_EQ(log, (Log{"c.OnDisable", "c.OnEnable"}));
}

TEST(Lifecycle, DisabledComponentGetsNoUpdatesAndStartWaitsForEnable) {
    Log log;
    World world;
    auto* go = world.CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>(&log, "a");
    // OnEnable was already delivered by AddComponent, so disabling logs OnDisable at once. Start
    // has not run yet and stays pending through the step below until the component is enabled
    // again.
    r->SetEnabled(false);
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    log.clear();
    r->SetEnabled(true);
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST(Lifecycle, ObjectsCreatedAndDestroyedDuringUpdateJoinCleanly) {
    Log log;
    World world;
    auto* a = world.CreateGameObject("a")->AddComponent<Recorder>(&log, "a");
    auto* victim = world.CreateGameObject("victim");
    victim->AddComponent<Recorder>(&log, "v");
    world.CreateGameObject("z")->AddComponent<Recorder>(&log, "z");
    // This step uses up the Start notices of a, v and z, so the next log shows only what the
    // mid-update changes cause.
    world.Step(kFrame);
    log.clear();

    // Runs inside a's Update, which comes before those of victim and z because a was created
    // first. The victim is therefore marked before its turn, and v.Update is absent from the
    // expected log.
    a->onUpdate = [&](Recorder& self) {
        auto* spawned = self.world().CreateGameObject("n");
        spawned->AddComponent<Recorder>(&log, "n");
        self.world().Destroy(victim);
    };
    world.Step(kFrame);
    // The newcomer awakes at once but waits for the next frame to start; the victim still runs this frame
    // until the end-of-frame destruction (it is marked, so it gets no further updates).
    EXPECT_EQ(log, (Log{"a.Update", "n.Awake", "n.OnEnable", "z.Update", "a.LateUpdate", "z.LateUpdate",
                        "v.OnDisable", "v.OnDestroy"}));
    EXPECT_EQ(world.Find("victim"), nullptr);
    log.clear();
    // In the newcomer's first full frame its Start comes before every Update, even that of the
    // older a, and its own updates go to the end of the order.
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"n.Start", "a.Update", "z.Update", "n.Update", "a.LateUpdate", "z.LateUpdate",
                        "n.LateUpdate"}));
}

TEST(Lifecycle, DestroyedReferencesReadNullAfterTheFrame) {
    Log log;
    World world;
    auto* go = world.CreateGameObject("a");
    // One Ref to the component and one to its object: destroying the object must turn both null,
    // but not before the step has ended.
    Ref<Recorder> ref = go->AddComponent<Recorder>(&log, "a");
    Ref<GameObject> objRef = go;
    world.Destroy(go);
    EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
    world.Step(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
}

TEST(Lifecycle, DestroyingAComponentLeavesTheObject) {
    Log log;
    World world;
    auto* go = world.CreateGameObject("a");
    auto* r = go->AddComponent<Recorder>(&log, "a");
    // Here the component is destroyed, not its object, so after the step the object can still be
    // found by name while the world's component count falls to zero.
    world.Destroy(r);
    world.Step(kFrame);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(world.Find("a"), go);
    EXPECT_EQ(world.componentCount(), 0u);
}

TEST(Lifecycle, FixedUpdateRunsAt50HzOfScaledTimeAndNotAtTimeScaleZero) {
    struct Case {
        float timeScale;
        int frames;
        int expectedSteps;
    };
    // Sixty frames of 1/60 s make one second. At scale 2 that is 2 s of game time and 2 × 50 = 100
    // fixed steps, at 0.5 it is 25, and at 0 none.
    for (const Case& c : {Case{1.0f, 60, 50}, Case{0.0f, 60, 0}, Case{2.0f, 60, 100}, Case{0.5f, 60, 25}}) {
        Log log;
        World world;
        auto* r = world.CreateGameObject("a")->AddComponent<Recorder>(&log, "a");
        r->logFixed = true;
        world.time().SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) world.Step(kFrame);
        const auto steps = std::count(log.begin(), log.end(), "a.FixedUpdate");
        // One step of tolerance, because the summed fractions of a second can land just before or
        // just after the last step boundary.
        EXPECT_NEAR(steps, c.expectedSteps, 1) << "time scale " << c.timeScale;
    }
}

TEST(Lifecycle, ApplicationPauseResumeAndQuitReachActiveComponents) {
    Log log;
    World world;
    world.CreateGameObject("a")->AddComponent<Recorder>(&log, "a");
    auto* hidden = world.CreateGameObject("h");
    hidden->AddComponent<Recorder>(&log, "h");
    hidden->SetActive(false);
    log.clear();
    world.SetApplicationPaused(true);
    // The repeated call changes nothing and logs no second Pause: components hear only changes of
    // the pause state.
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    // Quit reaches the inactive h as well, and both Quits come before any teardown. Then a is
    // disabled and destroyed, while h, already disabled, gets OnDestroy alone.
    world.Shutdown();
    EXPECT_EQ(log,
              (Log{"a.Pause", "a.Resume", "a.Quit", "h.Quit", "a.OnDisable", "a.OnDestroy", "h.OnDestroy"}));
}

TEST(Lifecycle, UpdateOrderIsCreationOrderWhateverTheHierarchy) {
    Log log;
    World world;
    auto* first = world.CreateGameObject("first");
    first->AddComponent<Recorder>(&log, "1");
    auto* second = world.CreateGameObject("second");
    second->AddComponent<Recorder>(&log, "2");
    // Once first hangs below second, a walk down the hierarchy would reach second before it. The
    // expected log still has 1 before 2, so reparenting leaves the update order alone.
    first->SetParent(second);
    world.Step(kFrame);
    log.clear();
    world.Step(kFrame);
    EXPECT_EQ(log, (Log{"1.Update", "2.Update", "1.LateUpdate", "2.LateUpdate"}));
}

}  // namespace
}  // namespace engine
