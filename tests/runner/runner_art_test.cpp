// The runner's animation sets and sprites: every controller loads with real sprites and answers every
// trigger the runner fires, the death animation sends its event once, and a run in each skin renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Resources.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteAtlas.h"
#include "runner/Player.h"
#include "runner/PlayerController.h"
#include "runner/PlayerStun.h"
#include "scenes/GameScene.h"
#include "scenes/stage/RunnerBuilder.h"
#include "scenes/stage/WorldBuilder.h"
#include "support/RunnerGame.h"
#include "world/BlockUnit.h"

namespace {

using pimoly::GameController;
using pimoly::PlayerController;
using State = pimoly::EnumExpression::Player_State;
using Skin = pimoly::EnumExpression::PlayerSkinType;
using GameStatus = GameController::GameStatus;

// Every trigger PlayerController fires on a character's animator.
constexpr const char* kRunnerTriggers[] = {"walk", "jumping", "landing", "dead", "fail", "fever", "mirnjump"};

// The five sets go through the same checks, so a set that lacks a state or a sprite fails under
// its own name from SCOPED_TRACE. The checks read only the loaded data; no animator runs here, the
// tests with the game below do that.
TEST(RunnerArt, ControllersLoadWithRealSpritesAndAnswerEveryTrigger) {
    struct Case {
        const char* set;
        bool mirn;
    };
    const Case cases[] = {
        {"normal", false}, {"dino", false}, {"fox", false}, {"tiger", false}, {"mirn", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string name(c.set);
        // The set name goes in twice: "dino" loads "animation/tamo/dino/tamo_dino".
        auto controller = engine::AnimatorController::Load("animation/tamo/" + name + "/tamo_" + name);
        ASSERT_TRUE(controller);
        ASSERT_TRUE(controller->atlas()) << "the atlas the controller names is missing";
        EXPECT_EQ(controller->atlas()->folder(), engine::Resources::LoadAtlas("atlas/tamo_" + name)->folder())
            << "the builder's first sprite and the controller come from the same atlas";
        // entryState is an index into states, so a reordered list still passes as long as the
        // entry is the walk.
        EXPECT_EQ(controller->states()[static_cast<size_t>(controller->entryState())].name, "walk");
        for (const engine::AnimatorState& s : controller->states()) {
            for (const engine::AnimationFrame& f : s.frames)
                EXPECT_TRUE(f.sprite) << s.name << ": no sprite " << f.spriteName << " in the atlas";
        }

        // A trigger with no transition would stay pending and fire in some later state.
        for (const char* trigger : kRunnerTriggers) {
            // A transition from one named state is not enough: the same trigger can be fired while
            // another state plays. This holds for "mirnjump" as well, which the four sets without
            // such a state must still answer.
            const auto& ts = controller->transitions();
            EXPECT_TRUE(std::any_of(ts.begin(), ts.end(),
                                    [&](const engine::AnimatorTransition& t) {
                                        return t.trigger == trigger &&
                                               t.from == engine::AnimatorTransition::kAnyState;
                                    }))
                << "no transition from every state for \"" << trigger << "\"";
        }

        // The death animation's event starts the result: it must play once and hold.
        const int dead = controller->FindState("dead");
        // This has to stop the test on failure, because the index is cast to size_t next: a
        // missing state's negative number would become a huge index.
        ASSERT_GE(dead, 0);
        const engine::AnimatorState& deadState = controller->states()[static_cast<size_t>(dead)];
        EXPECT_FALSE(deadState.loop);
        EXPECT_EQ(deadState.exitTo, -1)
            << "leaving the death animation on its own would replay nothing useful";
        // Counted rather than merely looked for, since a second event in the same animation would
        // be sent too.
        EXPECT_EQ(
            std::count_if(deadState.events.begin(), deadState.events.end(),
                          [](const engine::AnimationEvent& e) { return e.name == "CallbackAnimation"; }),
            1);
        // The take-off has to carry the callback as well. Here one is enough and more are not
        // counted, unlike in the death animation.
        const int ready = controller->FindState("jumpready");
        ASSERT_GE(ready, 0);
        const auto& readyEvents = controller->states()[static_cast<size_t>(ready)].events;
        EXPECT_TRUE(std::any_of(readyEvents.begin(), readyEvents.end(), [](const engine::AnimationEvent& e) {
            return e.name == "CallbackAnimation";
        }));
        // Both directions are checked: the mirn set must have the second jump's state, and a
        // runner skin must not have it.
        EXPECT_EQ(controller->FindState("mirnjump") >= 0, c.mirn);
        // Landing and the jump's take-off hand back on their own; nothing else leaves a one-shot state.
        EXPECT_EQ(controller->states()[static_cast<size_t>(controller->FindState("landing"))].exitTo,
                  controller->FindState("walk"));
    }

    // These sprites belong to no animation set, so the loop above would not notice that one of
    // them is gone.
    auto effects = engine::Resources::LoadAtlas("atlas/tamo_effect");
    ASSERT_TRUE(effects);
    for (const char* sprite : {"shield", "stun", "dash"}) EXPECT_TRUE(effects->Get(sprite)) << sprite;
}

void Replace(engine::World& world, const char* name) {
    if (engine::GameObject* standIn = world.Find(name)) {
        standIn->SetName(std::string("standIn_") + name);
        standIn->SetActive(false);
        world.Destroy(standIn);
    }
}

void BuildGameWithRunner(engine::World& world) {
    scenes::BuildGameScene(world);
    Replace(world, "Player");
    Replace(world, "background");
    pimoly::BuildWorld(world, *world.CreateGameObject("background"));
    engine::GameObject* runner = pimoly::BuildRunner(world);
    auto* controller = runner->GetComponent<PlayerController>();
    world.Find("GameController")->GetComponent<GameController>()->m_Player = controller;
    world.Find("IngameManager")->GetComponent<pimoly::IngameManager>()->m_player = controller;
}

// Plays the runner with its real art. Each test drives the game with text commands and then reads
// the animator, so the state checks and the screenshots look at the same running game.
class RunnerArtGame : public testsupport::RunnerGameTest {
  protected:
    void SetUp() override { StartGame({}, BuildGameWithRunner); }

    // Read afresh at each call instead of being kept, because the character, and with it the
    // animator, can change during a run. The pointer must be set, as it is dereferenced unchecked.
    engine::Animator& animator() { return *runner().playerAnim.get(); }

    // The skin is chosen before the run begins, so the run starts with that skin's character. This
    // hides the base class's StartRun, which is therefore called by its full name.
    void StartRun(Skin skin) {
        gc().SetSkin(skin);
        RunnerGameTest::StartRun();
    }

    // A screenshot into the temporary folder; false when no picture was written.
    bool Shot(const std::string& name) {
        // Per process: test runs of two build trees may shoot at the same time.
        const auto folder =
            std::filesystem::temp_directory_path() / ("pimoly-art-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto file = folder / (name + ".png");
        // The order of the conditions counts: file_size reports an error for a missing file, so it
        // is asked only once the file is known to exist. An empty file counts as no picture.
        const bool shot = game->Run("screenshot " + file.string()) && std::filesystem::exists(file) &&
                          std::filesystem::file_size(file) > 0;
        // Removing the folder after each shot means that a picture from an earlier call can never
        // pass for a new one. The next call makes the folder again.
        std::filesystem::remove_all(folder);
        return shot;
    }
};

// One test plays a whole game per skin by calling SetUp again for each case. The game that the
// framework's own SetUp started is simply replaced by the first of them.
TEST_F(RunnerArtGame, EachSkinRunsJumpsAndRenders) {
    struct Case {
        Skin skin;
        const char* name;
    };
    for (const Case c : {Case{Skin::Normal, "normal"}, Case{Skin::Dino, "dino"}, Case{Skin::Fox, "fox"},
                         Case{Skin::Tiger, "tiger"}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartRun(c.skin);
        const auto& controller = animator().controller();
        ASSERT_TRUE(controller);
        EXPECT_NE(controller->atlas()->folder().find(std::string("tamo_") + c.name), std::string::npos);
        runner().isInvincibleMode = true;  // the shots are of the runner, not of its first obstacle
        // A run opens with a jump. Four frames are enough to leave the take-off pose, and 70 more
        // to come down and finish the landing.
        game->Run("frames 4");
        EXPECT_EQ(animator().currentState(), "jumping") << "the take-off hands on to the jump";
        game->Run("frames 70");
        EXPECT_EQ(runner().GetStatus(), State::WALK);
        EXPECT_EQ(animator().currentState(), "walk") << "the landing hands back to the run";
        EXPECT_TRUE(Shot(std::string("tamo_") + c.name));
        // The message stands for a touch. Twelve frames later the runner is in the air, so the
        // second picture shows the jump and not the run.
        runner().gameObject().SendMessage("OnTouchEvent");
        game->Run("frames 12");
        EXPECT_TRUE(Shot(std::string("tamo_") + c.name + "_jump"));
    }
}

// Follows the death animation along its frames: after 10 it plays but has sent nothing, by 30 its
// event has shown the stars, and 120 frames later it must still stand on its last pose without
// having sent the event again.
TEST_F(RunnerArtGame, DeathAnimationSendsItsEventOnceAndHolds) {
    StartRun(Skin::Normal);
    // Long enough for the opening jump to be over, so that the runner is hit while walking.
    game->Run("frames 80");
    ASSERT_EQ(runner().GetStatus(), State::WALK);
    Touch("Obstacle_bottom");
    ASSERT_EQ(runner().GetStatus(), State::DEADBYCOL);
    game->Run("frames 10");
    EXPECT_EQ(animator().currentState(), "dead");
    EXPECT_FALSE(runner().stunEffect->gameObject().activeSelf()) << "the stars wait for the event";
    game->Run("frames 20");
    EXPECT_TRUE(runner().stunEffect->gameObject().activeSelf()) << "the event came";
    // Hide the stars: if the event came again it would show them again.
    runner().stunEffect->Stop();
    game->Run("frames 120");
    EXPECT_EQ(animator().currentState(), "dead");
    // The frame is checked as well as the state, since a looping animation would also stay in
    // "dead" while its frame moved on.
    EXPECT_EQ(animator().currentFrame(), 2) << "the dizzy pose holds";
    EXPECT_FALSE(runner().stunEffect->gameObject().activeSelf()) << "the event came only once";
    // The stars were hidden for the check above; they are brought back only for the picture.
    runner().stunEffect->Play();
    EXPECT_TRUE(Shot("tamo_dead"));
}

TEST_F(RunnerArtGame, MirnShieldAndDashRender) {
    StartRun(Skin::Fox);
    runner().isInvincibleMode = true;
    game->Run("frames 80");
    gc().SetEquipShield(true);
    // The shield's object is switched directly, so the picture does not depend on when the game
    // itself would show it. A runner without one is passed over.
    if (auto* shield = runner().shieldEffect.get()) shield->SetActive(true);
    EXPECT_TRUE(Shot("tamo_shield"));
    gc().SetEquipShield(false);
    if (auto* shield = runner().shieldEffect.get()) shield->SetActive(false);

    runner().SetPowerMode(true);
    game->Run("frames 10");
    EXPECT_EQ(animator().currentState(), "fever") << "the fox dashes in its own pose";
    EXPECT_TRUE(Shot("tamo_dash"));
    runner().SetPowerMode(false);
    // Gives the dash and what follows it time to end before the character changes.
    game->Run("frames 150");

    runner().SetMirnMode(true);
    // Checked before the next line, which reaches the new character's animator through this
    // pointer.
    ASSERT_TRUE(runner().playerAnim);
    EXPECT_NE(animator().controller()->atlas()->folder().find("tamo_mirn"), std::string::npos);
    game->Run("frames 10");
    EXPECT_EQ(animator().currentState(), "walk");
    EXPECT_TRUE(Shot("tamo_mirn"));
    // Set once more, because a dash ends in a timed invincibility that clears the flag when it
    // runs out.
    runner().isInvincibleMode = true;
    runner().gameObject().SendMessage("OnTouchEvent");
    game->Run("frames 20");
    // The second touch falls within the first jump, which is what starts the mirn's second one.
    // Two frames then let the animator take the trigger.
    runner().gameObject().SendMessage("OnTouchEvent");
    game->Run("frames 2");
    EXPECT_EQ(animator().currentState(), "mirnjump");
    EXPECT_TRUE(Shot("tamo_mirn_jump"));
}

}  // namespace
