// Trigger contacts between boxes: when they are reported, to whom, and what callbacks may do meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Writes "receiver<other[otherTag]" for every contact it hears of, then runs its reaction.
class Recorder : public Component {
  public:
    // Places boxes in a World, runs one physics step at a time and compares the contacts reported
    // with an exact expected order. Recorders share the log of their ContactWorld, whose Step
    // empties it first, so each result holds the reports of that step alone. Between steps the
    // tests move, disable or destroy objects, and reactions do the same from inside a report. The
    // last tests read collider bounds and box queries directly, without stepping the world.
    Recorder(Log& log, std::string label) : log_(log), label_(std::move(label)) {}
    // Optional. It runs after the line is logged, so a report stays in the log even if the
    // reaction removes the objects involved.
    std::function<void(Collider2D& other)> react;

    void OnTriggerEnter2D(Collider2D& other) override {
        log_.push_back(label_ + "<" + other.gameObject().name() + "[" + other.tag() + "]");
        if (react) react(other);
    }

  private:
    Log& log_;
    std::string label_;
};

struct ContactWorld {
    World world;
    Log log;

    // Without a body the box is static. Boxes made here act as triggers, and a test that needs a
    // solid one clears isTrigger before its first step. The name also becomes the recorder's
    // label.
    GameObject* Make(std::string name, std::string tag, Vector3 position, bool body = false,
                     GameObject* parent = nullptr, Vector2 size = {1, 1}) {
        GameObject* o = world.CreateGameObject(name, parent);
        o->SetTag(std::move(tag));
        o->SetLocalPosition(position);
        if (body) o->AddComponent<Rigidbody2D>();
        o->AddComponent<BoxCollider2D>()->size = size;
        o->AddComponent<Recorder>(log, name);
        return o;
    }
    GameObject* Runner(Vector3 position = {}) { return Make("runner", "Player", position, true); }

    // One physics step; what it reported.
    Log Step() {
        log.clear();
        // Exactly one fixed interval, so that a call runs one physics step and contacts of two
        // steps cannot mix in a single result.
        world.Step(Time::kFixedDeltaTime);
        return log;
    }
    PhysicsSystem& physics() { return PhysicsSystem::For(world); }
};

BoxCollider2D* BoxOf(GameObject* o) {
    return o->GetComponent<BoxCollider2D>();
}

// The order is part of the expectation: the moving runner hears first, then the coin.
const Log kCoinEnter{"runner<coin[Item]", "coin<runner[Player]"};

TEST(PhysicsContacts, EnterOncePerTouch) {
    ContactWorld w;
    GameObject* runner = w.Runner({-3, 0});
    w.Make("coin", "Item", {0, 0});
    struct Step {
        float runnerX;
        Log expected;
    };
    // Both boxes are 1 wide, so they overlap only while their centres are less than 1 apart.
    // Entering at -0.9 reports once, moving on to 0.9 stays inside the same contact, and 1.5 ends
    // it without a report. Only after that can 0.5 report again.
    const Step steps[] = {
        {-3.0f, {}},         {-1.0f, {}},  // edges touching is not an overlap
        {-0.9f, kCoinEnter}, {-0.5f, {}}, {0.0f, {}}, {0.9f, {}}, {1.5f, {}},  // separated
        {0.5f, kCoinEnter},  {0.5f, {}},
    };
    for (const Step& s : steps) {
        runner->SetLocalPosition({s.runnerX, 0});
        EXPECT_EQ(w.Step(), s.expected) << "runner at x " << s.runnerX;
    }
}

TEST(PhysicsContacts, WhichPairsReport) {
    struct Case {
        const char* what;
        std::function<void(ContactWorld&)> build;
        Log expected;
    };
    const Case cases[] = {
        {"moving against static, the moving side first",
         [](ContactWorld& w) {
             // The coin is created first and still hears second: when just one side has a body,
             // that side leads whatever the creation order.
             w.Make("coin", "Item", {0, 0});
             w.Runner();
         },
         kCoinEnter},
        {"static against static never",
         [](ContactWorld& w) {
             // The two boxes overlap by half a unit, but neither has a body, so the pair is not
             // reported.
             w.Make("block", "TileMap", {0, 0});
             w.Make("hole", "Hole", {0.5f, 0});
         },
         {}},
        {"two bodies, the earlier collider first",
         [](ContactWorld& w) {
             // When both sides have a body, creation order decides who hears first.
             w.Make("a", "A", {0, 0}, true);
             w.Make("b", "B", {0.5f, 0}, true);
         },
         {"a<b[B]", "b<a[A]"}},
        {"colliders of one body never touch each other, a child's collider reports for the child",
         [](ContactWorld& w) {
             GameObject* runner = w.Runner();
             // The child has no body of its own and counts as part of the runner's. Its box spans
             // -0.3 to 0.7 and overlaps the obstacle, which starts at 0.5. The runner's own box
             // ends at exactly 0.5 and only touches, so the child's contact is the only one
             // reported.
             w.Make("character", "Player", {0.2f, 0}, false, runner);
             w.Make("obstacle", "Obstacle_bottom", {1.0f, 0});
         },
         {"character<obstacle[Obstacle_bottom]", "obstacle<character[Player]"}},
        {"two solid colliders report nothing",
         [](ContactWorld& w) {
             BoxOf(w.Make("wall", "Wall", {0, 0}))->isTrigger = false;
             BoxOf(w.Runner())->isTrigger = false;
         },
         {}},
        {"one trigger is enough",
         [](ContactWorld& w) {
             // Only the wall is solid here. The runner's trigger is enough for the pair, and the
             // solid side hears of the contact too.
             BoxOf(w.Make("wall", "Wall", {0, 0}))->isTrigger = false;
             w.Runner();
         },
         {"runner<wall[Wall]", "wall<runner[Player]"}},
        {"a disabled collider takes no part",
         [](ContactWorld& w) {
             w.Make("coin", "Item", {0, 0});
             BoxOf(w.Runner())->SetEnabled(false);
         },
         {}},
        {"an inactive object takes no part",
         [](ContactWorld& w) {
             w.Make("coin", "Item", {0, 0})->SetActive(false);
             w.Runner();
         },
         {}},
        {"a disabled body leaves its collider static",
         [](ContactWorld& w) {
             w.Make("coin", "Item", {0, 0});
             // A disabled body counts as no body, which turns this into a static pair even though
             // the runner's collider stays enabled.
             w.Runner()->GetComponent<Rigidbody2D>()->SetEnabled(false);
         },
         {}},
        {"only enabled components hear",
         [](ContactWorld& w) {
             // The recorder is disabled, not the collider, so the contact still happens and the
             // runner hears of it; only the coin's side is silent.
             w.Make("coin", "Item", {0, 0})->GetComponent<Recorder>()->SetEnabled(false);
             w.Runner();
         },
         {"runner<coin[Item]"}},
        {"offset and scale move the box onto the coin",
         [](ContactWorld& w) {
             // The coin covers x 2.5 to 3.5. The runner's box is centred at 0.95 + 1 × 2 = 2.95
             // and is 0.2 wide, so it spans 2.85 to 3.05 and overlaps.
             w.Make("coin", "Item", {3, 0});
             GameObject* runner = w.Runner();
             runner->SetLocalScale({2, 2, 1});
             BoxOf(runner)->offset = {1.0f, 0};  // 2 units right, 2 wide: reaches x 3
             BoxOf(runner)->size = {0.1f, 1};    // 0.2 wide
             runner->SetLocalPosition({0.95f, 0});
         },
         kCoinEnter},
        {"the same offset unscaled falls short",
         [](ContactWorld& w) {
             // At scale 1 the centre is 0.95 + 1 = 1.95 and the width 0.1, so the box ends at 2.0,
             // short of the coin's edge at 2.5. Together with the case above, this shows that the
             // scale is applied to the offset.
             w.Make("coin", "Item", {3, 0});
             GameObject* runner = w.Runner({0.95f, 0});
             BoxOf(runner)->offset = {1.0f, 0};
             BoxOf(runner)->size = {0.1f, 1};
         },
         {}},
    };
    for (const Case& c : cases) {
        ContactWorld w;
        c.build(w);
        EXPECT_EQ(w.Step(), c.expected) << c.what;
        // Nothing has moved, so a contact that lasts must not be reported a second time.
        EXPECT_EQ(w.Step(), Log{}) << c.what << ", second step";
    }
}

// The runner and the coin overlap and have met; then one of them leaves and perhaps comes back in place.
TEST(PhysicsContacts, LeavingForgetsTheContact) {
    struct Case {
        const char* what;
        std::function<void(GameObject* runner, GameObject* coin)> leave;
        Log afterLeave;
        std::function<void(GameObject* runner, GameObject* coin)> back;  // null: gone for good
    };
    const Case cases[] = {
        {"collider disabled",
         [](GameObject*, GameObject* coin) { BoxOf(coin)->SetEnabled(false); },
         {},
         [](GameObject*, GameObject* coin) { BoxOf(coin)->SetEnabled(true); }},
        {"object deactivated",
         [](GameObject*, GameObject* coin) { coin->SetActive(false); },
         {},
         [](GameObject*, GameObject* coin) { coin->SetActive(true); }},
        {"parent deactivated",
         [](GameObject*, GameObject* coin) { coin->parent()->SetActive(false); },
         {},
         [](GameObject*, GameObject* coin) { coin->parent()->SetActive(true); }},
        {"runner deactivated",
         [](GameObject* runner, GameObject*) { runner->SetActive(false); },
         {},
         [](GameObject* runner, GameObject*) { runner->SetActive(true); }},
        {"body disabled",
         [](GameObject* runner, GameObject*) { runner->GetComponent<Rigidbody2D>()->SetEnabled(false); },
         {},
         [](GameObject* runner, GameObject*) { runner->GetComponent<Rigidbody2D>()->SetEnabled(true); }},
        {"deactivated and reactivated between two steps",
         [](GameObject*, GameObject* coin) {
             // No step runs between the two calls, yet the contact is reported again. It is
             // forgotten when the object leaves, not when a later step finds it absent.
             coin->SetActive(false);
             coin->SetActive(true);
         },
         kCoinEnter, nullptr},
        {"collider destroyed",
         [](GameObject*, GameObject* coin) { coin->world().Destroy(BoxOf(coin)); },
         {},
         nullptr},
        {"object destroyed", [](GameObject*, GameObject* coin) { coin->world().Destroy(coin); }, {}, nullptr},
    };
    for (const Case& c : cases) {
        ContactWorld w;
        // The coin hangs below this object only so that one case can switch the coin off through
        // its parent.
        GameObject* strip = w.world.CreateGameObject("strip");
        GameObject* coin = w.Make("coin", "Item", {0, 0}, false, strip);
        GameObject* runner = w.Runner();
        ASSERT_EQ(w.Step(), kCoinEnter) << c.what;
        // The two notices belong to one contact: the system counts pairs, not listeners.
        ASSERT_EQ(w.physics().contactCount(), 1u) << c.what;
        c.leave(runner, coin);
        // Leaving is silent for both sides. The only case with a report here is the one where the
        // coin is already back.
        EXPECT_EQ(w.Step(), c.afterLeave) << c.what;
        // Cases with nothing to bring back get just one more quiet step. This includes the toggled
        // coin, whose renewed contact must not repeat.
        if (!c.back) {
            EXPECT_EQ(w.Step(), Log{}) << c.what << ", a step later";
            continue;
        }
        EXPECT_EQ(w.physics().contactCount(), 0u) << c.what;
        c.back(runner, coin);
        EXPECT_EQ(w.Step(), kCoinEnter) << c.what << ", back in the same place";
    }
}

// The runner meets three coins in one step and its callback acts on what it meets.
TEST(PhysicsContacts, CallbacksMayTakeThingsAway) {
    struct Case {
        const char* what;
        // Runs for the runner's first recorder on every contact.
        std::function<void(ContactWorld& w, GameObject* runner, Collider2D& other)> react;
        Log expected;
        Log nextStep;
    };
    const Case cases[] = {
        {"hides each coin it picks up",
         [](ContactWorld&, GameObject*, Collider2D& other) { other.gameObject().SetActive(false); },
         {"runner<coin1[Item]", "runner<coin2[Item]", "runner<coin3[Item]"},
         {}},
        {"destroys each coin",
         [](ContactWorld& w, GameObject*, Collider2D& other) { w.world.Destroy(&other.gameObject()); },
         {"runner<coin1[Item]", "runner<coin2[Item]", "runner<coin3[Item]"},
         {}},
        {"the first coin takes the next one away before it is reported",
         [](ContactWorld& w, GameObject*, Collider2D& other) {
             // The contact with coin2 was found in this same step but is checked again before it
             // is delivered, so it vanishes from the log. The contacts of coin1 and coin3 still
             // reach all three listeners.
             if (other.gameObject().name() == "coin1") w.world.Find("coin2")->SetActive(false);
         },
         {"runner<coin1[Item]", "runner2<coin1[Item]", "coin1<runner[Player]", "runner<coin3[Item]",
          "runner2<coin3[Item]", "coin3<runner[Player]"},
         {}},
        {"the runner destroys itself",
         [](ContactWorld& w, GameObject* runner, Collider2D&) { w.world.Destroy(runner); },
         {"runner<coin1[Item]"},
         {}},
        {"a collider made in a callback is met from the next step",
         [](ContactWorld& w, GameObject*, Collider2D& other) {
             // The new box overlaps the runner straight away, but this step's contacts are already
             // settled, so it is met in the next one. The name check limits the reaction to one
             // contact, so that a single box is made.
             if (other.gameObject().name() == "coin1") w.Make("late", "Item", {0, 0});
         },
         {"runner<coin1[Item]", "runner2<coin1[Item]", "coin1<runner[Player]", "runner<coin2[Item]",
          "runner2<coin2[Item]", "coin2<runner[Player]", "runner<coin3[Item]", "runner2<coin3[Item]",
          "coin3<runner[Player]"},
         {"runner<late[Item]", "runner2<late[Item]", "late<runner[Player]"}},
    };
    for (const Case& c : cases) {
        ContactWorld w;
        for (const char* name : {"coin1", "coin2", "coin3"}) w.Make(name, "Item", {0, 0});
        GameObject* runner = w.Runner();
        // A second listener on the same object shows whether a reaction of the first cuts off the
        // reports still to come. GetComponent below returns the recorder added first, so only that
        // one reacts.
        runner->AddComponent<Recorder>(w.log, "runner2");
        runner->GetComponent<Recorder>()->react = [&w, &c, runner](Collider2D& other) {
            c.react(w, runner, other);
        };
        EXPECT_EQ(w.Step(), c.expected) << c.what;
        EXPECT_EQ(w.Step(), c.nextStep) << c.what << ", second step";
        // By now even the collider made in a callback has been met, so each case must have gone
        // quiet.
        EXPECT_EQ(w.Step(), Log{}) << c.what << ", third step";
    }
}

TEST(PhysicsBounds, OffsetAndSizeFollowTheLossyScale) {
    struct Case {
        Vector3 parentScale, scale, position;
        Vector2 offset, size;
        Rect expected;
    };
    // Expected rectangles start at the lower left corner. In the third row the parent puts the box
    // at x 2 and the total scale is (2, 3), so the offset becomes (1, 1.5), the centre (3, 1.5)
    // and the size 2 by 3, starting at (2, 0). In the fourth the offset 1 × -2 puts the centre at
    // -2, and the width 2 spans -3 to -1.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, {2, 1}, {0, 0}, {1, 2}, {1.5f, 0, 1, 2}},
        {{1, 1, 1}, {1, 1, 1}, {2, 1}, {0.5f, -1}, {1, 2}, {2, -1, 1, 2}},
        {{2, 1, 1}, {1, 3, 1}, {1, 0}, {0.5f, 0.5f}, {1, 1}, {2.0f, 0, 2, 3}},  // parent doubles x: at 2
        {{1, 1, 1}, {-2, 1, 1}, {0, 0}, {1, 0}, {1, 1}, {-3, -0.5f, 2, 1}},     // mirrored offset, width kept
    };
    for (const Case& c : cases) {
        World world;
        GameObject* parent = world.CreateGameObject("parent");
        parent->SetLocalScale(c.parentScale);
        GameObject* o = world.CreateGameObject("box", parent);
        o->SetLocalScale(c.scale);
        o->SetLocalPosition(c.position);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->offset = c.offset;
        box->size = c.size;
        // Read without a step, so the bounds must follow the current transform, offset and size
        // rather than values saved when the collider was added.
        const Rect r = box->bounds();
        const std::string what = "offset " + std::to_string(c.offset.x) + "," + std::to_string(c.offset.y) +
                                 " scale " + std::to_string(c.scale.x);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << what;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << what;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << what;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << what;
    }
}

TEST(PhysicsQueries, OverlapBoxFindsWhatTakesPart) {
    ContactWorld w;  // no body anywhere: queries need none
    w.Make("block1", "TileMap", {0, 0});
    w.Make("block2", "TileMap", {1, 0});
    w.Make("hole", "Hole", {2, 0});
    w.Make("coin", "Item", {1, 1}, false, nullptr, {0.5f, 0.5f});
    // This box and the next two lie within areas queried below but must not be found: one is
    // inactive, one has its collider disabled and one is destroyed. No step runs here, so a
    // destroyed object has to drop out of queries at once.
    w.Make("hidden", "Item", {1, 1})->SetActive(false);
    BoxOf(w.Make("off", "TileMap", {1, 0}))->SetEnabled(false);
    w.world.Destroy(w.Make("gone", "TileMap", {1, 0}));
    struct Case {
        Vector2 center, size;
        const char* tag;
        std::vector<std::string> expected;
    };
    // An empty tag matches every collider, and results come in creation order. The 3 by 2 box at
    // (1, 0.5) spans x -0.5 to 2.5 and y -0.5 to 1.5, so it reaches all four live boxes. The 2 by
    // 2 box at (2, 0) also overlaps block2, which only the tag "Hole" filters out. The point (1,
    // 0.4) lies inside block2, whose top is at 0.5.
    const Case cases[] = {
        {{1, 0}, {0.2f, 0.2f}, "", {"block2"}},
        {{0.5f, 0}, {0.2f, 0.2f}, "", {"block1", "block2"}},
        {{0.5f, 0}, {0.2f, 0.2f}, "TileMap", {"block1", "block2"}},
        {{1, 0.5f}, {3, 2}, "Item", {"coin"}},
        {{1, 0.5f}, {3, 2}, "", {"block1", "block2", "hole", "coin"}},
        {{2, 0}, {2, 2}, "Hole", {"hole"}},
        {{3, 0}, {1, 1}, "", {}},                               // touches the hole's edge only
        {{0.5f, 0}, {-0.2f, -0.2f}, "", {"block1", "block2"}},  // a negative size is its magnitude
        {{1, 0.4f}, {0, 0}, "", {"block2"}},                    // a point
    };
    // One vector serves all cases, so OverlapBox has to replace its contents: leftovers from an
    // earlier case would show up in the names.
    std::vector<Collider2D*> results;
    for (const Case& c : cases) {
        w.physics().OverlapBox(c.center, c.size, c.tag, results);
        std::vector<std::string> names;
        for (Collider2D* r : results) names.push_back(r->gameObject().name());
        const std::string what = "box at " + std::to_string(c.center.x) + "," + std::to_string(c.center.y) +
                                 " size " + std::to_string(c.size.x) + " tag '" + c.tag + "'";
        EXPECT_EQ(names, c.expected) << what;
        // The overload that returns its results must find the same number as the one that fills a
        // vector.
        EXPECT_EQ(w.physics().OverlapBox(c.center, c.size, c.tag).size(), c.expected.size()) << what;
    }
}

TEST(PhysicsSystemSetup, AColliderAddsTheSystemToItsWorld) {
    World world;
    EXPECT_EQ(world.GetSystem<PhysicsSystem>(), nullptr);
    // Adding the first collider creates the system and registers that same collider with it, so
    // the count is already 1 below. The second collider joins the existing system instead of
    // making another.
    world.CreateGameObject("block")->AddComponent<BoxCollider2D>();
    auto* physics = world.GetSystem<PhysicsSystem>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->colliderCount(), 1u);
    world.CreateGameObject("another")->AddComponent<BoxCollider2D>();
    EXPECT_EQ(world.GetSystem<PhysicsSystem>(), physics) << "one system per world";
    EXPECT_EQ(physics->colliderCount(), 2u);
}

}  // namespace
}  // namespace engine
