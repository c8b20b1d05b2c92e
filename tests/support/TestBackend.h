#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "pimoly_server/Server.h"
#include "platform/app/Options.h"

namespace testsupport {

// The game's real backend in this process: HTTPS on a free loopback port, a database in a folder of its
// own, and a certificate authority of this test process that the game is told to trust.
class TestBackend {
  public:
    TestBackend() {
        static int counter = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("pimoly-backend-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~TestBackend() {
        Stop();
        std::filesystem::remove_all(folder_);
    }

    // The certificates are made once per test process (making a key takes a moment), in a folder that goes
    // when the process ends.
    static const std::filesystem::path& Certificates() {
        struct Folder {
            std::filesystem::path path =
                std::filesystem::temp_directory_path() / ("pimoly-certs-" + std::to_string(::getpid()));
            bool made = false;
            ~Folder() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        };
        static Folder folder;
        static const std::filesystem::path none;
        if (!folder.made) {
            const std::string command =
                std::string("bash '") + PIMOLY_MAKE_CERTS + "' '" + folder.path.string() + "'";
            folder.made = std::system(command.c_str()) == 0;
        }
        return folder.made ? folder.path : none;
    }

    bool Start(std::string* error) {
        if (Certificates().empty()) {
            *error = "the certificates could not be made";
            return false;
        }
        pimoly::server::ServerOptions options;
        options.port = port_;
        options.database = (folder_ / "backend.db").string();
        options.certFile = (Certificates() / "server.pem").string();
        options.keyFile = (Certificates() / "server.key").string();
        options.contentDir = contentDir_.string();
        server_ = std::make_unique<pimoly::server::Server>(options);
        if (!server_->Start(error)) return false;
        port_ = server_->port();
        return true;
    }
    // The same port and database when started again.
    void Stop() {
        if (server_) server_->Stop();
        server_.reset();
    }

    // Content of the test's own instead of the shipped folder (set before Start).
    void SetContentDir(std::filesystem::path dir) { contentDir_ = std::move(dir); }

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // A game's options that point it at this backend and trust its authority.
    engine::AppOptions GameOptions() const {
        engine::AppOptions options;
        options.serverUrl = url();
        options.caBundle = caBundle();
        return options;
    }
    std::string caBundle() const { return (Certificates() / "ca.pem").string(); }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<pimoly::server::Server> server_;
    std::filesystem::path contentDir_;
    int port_ = 0;
};

}  // namespace testsupport
