#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "persistence/SaveLoad.h"
#include "platform/app/Application.h"
#include "platform/automation/ScriptRunner.h"
#include "scenes/GameScenes.h"
#include "support/demo/DemoScene.h"

namespace testsupport {

// A loopback port nothing listens on (taken from the system, then let go), so a game that is not pointed
// at a test's own server reaches no other process's.
inline int ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 9;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// The real game, headless and in process, driven by automation commands; besides the game's scenes it
// knows the engine's test stand, the scene "demo".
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
        if (!options.serverUrl)
            options.serverUrl = "https://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
        // Each game of a test stands for a new process, which starts with a fresh save record.
        pimoly::SaveLoad::data() = pimoly::SaveData();
        app_ = std::make_unique<engine::Application>(options);
        std::string error;
        ok_ = app_->Init(&error);
        error_ = error;
        if (!ok_) return;
        scenes::RegisterGameScenes(*app_);
        app_->world().scenes().Register(std::string(kDemoSceneName), BuildDemoScene);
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
