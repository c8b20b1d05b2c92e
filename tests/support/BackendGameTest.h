#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/HeadlessGame.h"
#include "support/TestBackend.h"

namespace testsupport {

// A fixture of the real game against the real backend, both in this test: the backend is up before each
// test, and the game starts on it when the test says so.
class BackendGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
    }
    void TearDown() override { game.reset(); }

    // Starts the game with these options (the backend's own settings among them) and lets the main menu
    // settle.
    void StartGameWith(engine::AppOptions options) {
        game = std::make_unique<HeadlessGame>(std::move(options));
        ASSERT_TRUE(game->ok()) << game->error();
        for (int i = 0; i < 400 && game->Dump()["status"] != "Main"; ++i) Run("frames 5");
        ASSERT_EQ(game->Dump()["status"], "Main");
        Run("seconds 2");
    }
    void Run(const std::string& line) { ASSERT_TRUE(game->Run(line)) << line << ": " << game->lastError(); }
    // A press that must reach the element through the ray cast.
    void Click(const std::string& path) {
        Run("click " + path);
        const std::string said = game->TakeOutput();
        ASSERT_EQ(said.find("not pressed"), std::string::npos) << said;
    }

    TestBackend backend;
    std::unique_ptr<HeadlessGame> game;
};

}  // namespace testsupport
