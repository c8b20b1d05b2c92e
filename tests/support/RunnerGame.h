#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/Scenes.h"
#include "platform/physics/Collider2D.h"
#include "runner/PlayerController.h"
#include "scenes/GameScene.h"
#include "support/HeadlessGame.h"
#include "world/BlockUnit.h"

namespace testsupport {

// The scene "game" (or a test's variant of it) in a headless game, brought to the main menu without the
// menu's entry, so a test starts runs and touches the runner itself. A test may call SetUp or StartGame
// again for a fresh game: the controllers are singletons, so the old game goes first.
class RunnerGameTest : public ::testing::Test {
  protected:
    static constexpr const char* kScene = "game_with_runner";

    void SetUp() override { StartGame(); }

    void StartGame(engine::AppOptions options = {},
                   engine::SceneManager::Builder build = scenes::BuildGameScene) {
        game.reset();
        game = std::make_unique<HeadlessGame>(std::move(options));
        ASSERT_TRUE(game->ok()) << game->error();
        game->world().scenes().Register(kScene, std::move(build));
        ASSERT_TRUE(game->world().scenes().LoadScene(kScene));
        OnLoaded();
        if (HasFatalFailure()) return;
        game->Run("frames 2");
        gc().SetStatus(pimoly::GameController::GameStatus::Main, false);
        game->Run("frames 30");
    }

    // Between the scene's build and its first frames.
    virtual void OnLoaded() {}

    pimoly::GameController& gc() { return *pimoly::GameController::instance(); }
    pimoly::IngameManager& run() { return *pimoly::IngameManager::instance(); }
    pimoly::PlayerController& runner() { return *gc().m_Player.get(); }

    void StartRun() {
        gc().inputEable = true;
        gc().StartGame();
    }

    // A collider of this tag as the world's blocks carry them (block / obstacle / collider), far from the
    // real world's colliders so that only the test's contact reaches the runner.
    engine::Collider2D& Contact(const std::string& tag, int blockId = 0) {
        auto& world = game->world();
        auto* block = world.CreateGameObject("testBlock");
        block->SetLocalPosition({20.0f, 20.0f, 0.0f});
        block->AddComponent<pimoly::BlockUnit>()->blockID = blockId;
        engine::GameObject* holder = block;
        if (tag == "Obstacle_bottom" || tag == "Obstacle_top")
            holder = world.CreateGameObject("collider", world.CreateGameObject("obstacle", block));
        holder->SetTag(tag);
        return *holder->AddComponent<engine::BoxCollider2D>();
    }

    void Touch(const std::string& tag, int blockId = 0) { runner().OnCollisionObject(Contact(tag, blockId)); }

    std::unique_ptr<HeadlessGame> game;
};

}  // namespace testsupport
