#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "persistence/SaveLoad.h"
#include "platform/app/Application.h"
#include "platform/automation/ScriptRunner.h"
#include "scenes/GameScenes.h"

namespace testsupport {

// The real game, headless and in process, driven by automation commands.
class HeadlessGame {
  public:
    explicit HeadlessGame(engine::AppOptions options = {}, std::string scene = {}) {
        options.headless = true;
        if (options.dataDir.empty()) {
            // Tests run in parallel processes: the folder is unique per process and per game.
            static int counter = 0;
            dataDir_ = std::filesystem::temp_directory_path() /
                       ("pimoly-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
            std::filesystem::remove_all(dataDir_);
            std::filesystem::create_directories(dataDir_);
            options.dataDir = dataDir_.string();
        }
        // Each game of a test stands for a new process, which starts with a fresh save record.
        pimoly::SaveLoad::data() = pimoly::SaveData();
        app_ = std::make_unique<engine::Application>(options);
        std::string error;
        ok_ = app_->Init(&error);
        error_ = error;
        if (!ok_) return;
        scenes::RegisterGameScenes(*app_);
        const std::string first = scene.empty() ? scenes::StartSceneName() : scene;
        ok_ = app_->world().scenes().LoadScene(first);
        runner_ = std::make_unique<engine::ScriptRunner>(*app_, out_, err_);
    }
    ~HeadlessGame() {
        runner_.reset();
        app_.reset();
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
    }

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    engine::Application& app() { return *app_; }
    engine::World& world() { return app_->world(); }

    // Runs one command; returns false (and keeps the reason) when it is not understood.
    bool Run(const std::string& line) { return runner_->Execute(line, &lastError_); }
    const std::string& lastError() const { return lastError_; }
    nlohmann::json Dump() {
        out_.str(std::string());
        Run("dump");
        auto dump = nlohmann::json::parse(out_.str());
        out_.str(std::string());
        return dump;
    }
    std::string TakeOutput() {
        std::string s = out_.str();
        out_.str(std::string());
        return s;
    }

  private:
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Application> app_;
    std::unique_ptr<engine::ScriptRunner> runner_;
    std::ostringstream out_;
    std::ostringstream err_;
    std::string error_;
    std::string lastError_;
    bool ok_ = false;
};

}  // namespace testsupport
