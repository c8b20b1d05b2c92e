#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "pimoly_server/Server.h"

namespace pimoly::server::testing {

// A fresh folder under the system's temporary one, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Made once per test process by scripts/make-certs.sh.
struct Certificates {
    std::string ca, cert, key;
};
const Certificates& TestCertificates();

// Options for a server on a free port with a database in `dir` and its web build in `dir`/web.
ServerOptions TestOptions(const std::filesystem::path& dir);

// A client that checks the server's certificate against the test authority.
std::unique_ptr<httplib::SSLClient> MakeClient(int port);

struct Reply {
    int status = 0;  // 0: no answer
    nlohmann::json body;
    std::string raw;
};

struct Account {
    std::string id;
    std::string token;
};

// A server per test on a free port with its own database.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Adjust(ServerOptions&) {}
    void Restart();

    // token empty: no Authorization header. body nullopt: no body.
    Reply Send(const std::string& method, const std::string& path, const std::string& token = {},
               const std::optional<std::string>& body = std::nullopt);
    Reply Send(const std::string& method, const std::string& path, const std::string& token,
               const nlohmann::json& body) {
        return Send(method, path, token, std::optional<std::string>(body.dump()));
    }
    Account NewPlayer(const std::string& name = {});

    TempDir dir_;
    ServerOptions options_;
    std::unique_ptr<Server> server_;
    std::unique_ptr<httplib::SSLClient> client_;
};

inline constexpr const char* kLeaderboard = "CgkIpmly0001EAIQCg";
inline constexpr const char* kFirstAchievement = "CgkIpmly0001EAIQAQ";

}  // namespace pimoly::server::testing
