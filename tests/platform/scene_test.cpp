// Scenes built in code: loading now and asynchronously, objects kept across loads, lookup.
#include <gtest/gtest.h>

#include "platform/World.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts its own destruction through a pointer, so a test can still read the number after the
// component is gone. The counter has to outlive the object; with the default null nothing is
// counted.
class Marker : public Component {
  public:
    explicit Marker(int* destroyed = nullptr) : destroyed_(destroyed) {}
    void OnDestroy() override {
        if (destroyed_) ++*destroyed_;
    }

  private:
    int* destroyed_;
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A scene is a function that fills the world, run when the scene is loaded and not at
        // registration. It captures the fixture to reach destroyedFirst. Parents are created
        // before their children because each child takes its parent as an argument.
        world.scenes().Register("first", [this](World& w) {
            auto* root = w.CreateGameObject("level");
            root->AddComponent<Marker>(&destroyedFirst);
            w.CreateGameObject("grp_button", root);
            // Find on an object takes a path that starts below it, so "grp_button" is looked up
            // among the children of "level".
            auto* btn = w.CreateGameObject("btn_coin", root->Find("grp_button"));
            w.CreateGameObject("txt_coin", btn)->SetTag("Label");
        });
        world.scenes().Register("second", [](World& w) { w.CreateGameObject("other"); });
    }
    // Declared before world and therefore destroyed after it, so the counter exists for as long as
    // a Marker in that world could write to it.
    int destroyedFirst = 0;
    World world;
};

// No Step is running here, so each load takes effect before LoadScene returns and the very next
// line can check the result. A count of exactly 1 shows that the old root was destroyed once, and
// the pointer comparison shows that the kept object is the same one, not a copy.
TEST_F(SceneTest, LoadOutsideAFrameReplacesAtOnceAndKeptObjectsSurvive) {
    auto* manager = world.CreateGameObject("ManagerModules");
    world.DontDestroyOnLoad(manager);
    ASSERT_TRUE(world.scenes().LoadScene("first"));
    EXPECT_NE(world.Find("level"), nullptr);
    ASSERT_TRUE(world.scenes().LoadScene("second"));
    EXPECT_EQ(world.Find("level"), nullptr);
    EXPECT_EQ(destroyedFirst, 1);
    EXPECT_NE(world.Find("other"), nullptr);
    EXPECT_EQ(world.Find("ManagerModules"), manager);
    EXPECT_EQ(world.scenes().activeSceneName(), "second");
    // An unregistered name gives false from the direct load and a null operation from the
    // asynchronous one, so a caller has to test the operation before using it.
    EXPECT_FALSE(world.scenes().LoadScene("missing"));
    EXPECT_EQ(world.scenes().LoadSceneAsync("missing"), nullptr);
}

// Asks for the load in Start and records what the world looks like at the moment the callback
// runs. The callback captures this, so the holder must be marked to survive loads: otherwise the
// scene change would destroy the component the callback writes to.
class AsyncLoader : public Component {
  public:
    void Start() override {
        operation = world().scenes().LoadSceneAsync("second");
        operation->OnCompleted([this] {
            ++completions;
            sawNewScene = world().Find("other") != nullptr;
            sawOldScene = world().Find("level") != nullptr;
            frameOfCompletion = world().time().frameCount();
        });
    }
    std::shared_ptr<AsyncOperation> operation;
    int completions = 0;
    bool sawNewScene = false;
    // Starts as the opposite of the expected value, so a callback that never ran can't pass the
    // check.
    bool sawOldScene = true;
    int64_t frameOfCompletion = 0;
};

TEST_F(SceneTest, AsyncLoadCompletesOnceInALaterFrameAfterTheNewSceneReplacedTheOld) {
    world.scenes().LoadScene("first");
    auto* holder = world.CreateGameObject("loader");
    world.DontDestroyOnLoad(holder);
    auto* loader = holder->AddComponent<AsyncLoader>();
    world.Step(kFrame);  // frame 1: the load starts
    ASSERT_NE(loader->operation, nullptr);
    EXPECT_FALSE(loader->operation->isDone());
    EXPECT_NE(world.Find("level"), nullptr) << "the old scene stays until the load is done";
    // Five more frames leave room for the load to finish and then for a wrongly repeated callback
    // to show up in the count.
    for (int i = 0; i < 5; ++i) world.Step(kFrame);
    EXPECT_TRUE(loader->operation->isDone());
    EXPECT_EQ(loader->completions, 1);
    EXPECT_GT(loader->frameOfCompletion, 1);
    EXPECT_TRUE(loader->sawNewScene);
    EXPECT_FALSE(loader->sawOldScene);
    EXPECT_EQ(world.scenes().activeSceneName(), "second");
    int late = 0;
    // No Step follows, so the count can only reach 1 if the callback runs inside this call.
    loader->operation->OnCompleted([&] { ++late; });
    EXPECT_EQ(late, 1) << "a callback added after completion runs at once";
}

TEST_F(SceneTest, LoadRequestedDuringAFrameHappensAtItsEnd) {
    world.scenes().LoadScene("first");
    // The requested flag limits this to one load. The holder survives the scene change, so without
    // the flag Update would ask for the scene again in each later frame.
    struct Requester : Component {
        void Update() override {
            if (!requested) {
                requested = true;
                world().scenes().LoadScene("second");
                // Read right after the request, inside the same Update: the old scene must still
                // be there, so other code in this frame can go on using its objects.
                stillThere = world().Find("level") != nullptr;
            }
        }
        bool requested = false;
        bool stillThere = false;
    };
    auto* holder = world.CreateGameObject("req");
    world.DontDestroyOnLoad(holder);
    auto* r = holder->AddComponent<Requester>();
    world.Step(kFrame);
    EXPECT_TRUE(r->stillThere);
    EXPECT_EQ(world.Find("level"), nullptr);
    EXPECT_NE(world.Find("other"), nullptr);
}

TEST_F(SceneTest, FindByNamePathAndChildPath) {
    world.scenes().LoadScene("first");
    GameObject* level = world.Find("level");
    ASSERT_NE(level, nullptr);
    GameObject* label = level->Find("grp_button/btn_coin/txt_coin");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Path(), "level/grp_button/btn_coin/txt_coin");
    EXPECT_EQ(world.Find("level/grp_button/btn_coin/txt_coin"), label);
    EXPECT_EQ(world.Find("txt_coin"), label);
    EXPECT_EQ(world.FindWithTag("Label"), label);
    EXPECT_EQ(level->Find("grp_button/missing"), nullptr);
    EXPECT_EQ(level->Find(""), nullptr);

    // Only the group is switched off. The label below it becomes inactive through its ancestor,
    // which is enough to hide it from the world's ordinary lookup, by name and by full path alike.
    level->Find("grp_button")->SetActive(false);
    EXPECT_EQ(level->Find("grp_button/btn_coin/txt_coin"), label) << "child paths see inactive objects";
    EXPECT_EQ(world.Find("txt_coin"), nullptr) << "lookup by name sees only active ones";
    EXPECT_EQ(world.Find("level/grp_button/btn_coin/txt_coin"), nullptr);
    EXPECT_EQ(world.FindIncludingInactive("level/grp_button/btn_coin/txt_coin"), label);
}

// World position is the parent's position plus the local position times the parent's scale: x = 10
// + 1 * 2 = 12 and y = 2 + (-1) * 2 = 0.
TEST(Transform, WorldPositionFollowsParentPositionAndScale) {
    World world;
    auto* parent = world.CreateGameObject("p");
    parent->SetLocalPosition({10, 2, 0});
    parent->SetLocalScale({2, 2, 1});
    auto* child = world.CreateGameObject("c", parent);
    child->SetLocalPosition({1, -1, 0});
    EXPECT_EQ(child->position(), (Vector3{12, 0, 0}));
    // Setting a world position solves the same sum backwards for the local one: x = (0 - 10) / 2 =
    // -5 and y = (0 - 2) / 2 = -1.
    child->SetPosition({0, 0, 0});
    EXPECT_EQ(child->localPosition(), (Vector3{-5, -1, 0}));
    // With true the world position is kept, so the object stays at the origin instead of jumping
    // to its old local offset (-5, -1).
    child->SetParent(nullptr, true);
    EXPECT_EQ(child->position(), (Vector3{0, 0, 0}));
    EXPECT_EQ(parent->childCount(), 0);
    parent->SetParent(child);
    child->SetParent(parent);  // would make a cycle: refused
    EXPECT_EQ(child->parent(), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The newest world becomes current, and destroying it leaves none current, even though the outer
// one is still alive. The outer world must still be able to step in that state, and its own
// destruction must leave null as well. The saved inner address is only compared while its world
// exists.
TEST(WorldLifetime, ADestroyedWorldIsNeverCurrent) {
    auto outer = std::make_unique<World>();
    World* inner = nullptr;
    {
        World w;
        inner = &w;
        EXPECT_EQ(World::Current(), inner);
    }
    EXPECT_EQ(World::Current(), nullptr) << "not left pointing at the destroyed world";
    outer->Step(1.0 / 60.0);
    outer.reset();
    EXPECT_EQ(World::Current(), nullptr);
}

}  // namespace
}  // namespace engine
