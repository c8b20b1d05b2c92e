/*
 * Runs a real server over TLS for each test, with a client that trusts its certificate. SetUp
 * builds options around the test's own folder, lets the test adjust them, then Restart starts the
 * server and connects the client to the port it got. Send turns every answer, or the lack of one,
 * into a Reply. The certificates are made on first use and shared by the process, while the
 * database file lives in the test's folder and so outlasts a Restart.
 */
#include "ServerFixture.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

namespace pimoly::server::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pimoly-server-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and path_ is set
    // only afterwards.
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

const Certificates& TestCertificates() {
    // Static because the certificate paths point into this folder, which has to last as long as
    // they are used.
    static TempDir dir;
    static const Certificates certificates = [] {
        const std::string command =
            std::string("bash '") + PIMOLY_MAKE_CERTS + "' '" + dir.path().string() + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("make-certs.sh failed");
        return Certificates{(dir.path() / "ca.pem").string(), (dir.path() / "server.pem").string(),
                            (dir.path() / "server.key").string()};
    }();
    return certificates;
}

ServerOptions TestOptions(const std::filesystem::path& dir) {
    const auto& certificates = TestCertificates();
    ServerOptions options;
    // Port 0 lets the system pick a free one; server_->port() then tells which.
    options.port = 0;
    options.database = (dir / "server.db").string();
    options.certFile = certificates.cert;
    options.keyFile = certificates.key;
    options.consoleFile = PIMOLY_SERVER_CONSOLE;
    // Not made here: a test that serves a web build writes it there, the others see none whatever the
    // machine has built.
    options.webDir = (dir / "web").string();
    options.threads = 8;
    // Tests open many connections at once, all from 127.0.0.1; the cap has a test of its own.
    options.maxConnectionsPerAddress = 64;
    return options;
}

std::unique_ptr<httplib::SSLClient> MakeClient(int port) {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    client->set_ca_cert_path(TestCertificates().ca.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(5);
    return client;
}

void ServerTest::SetUp() {
    options_ = TestOptions(dir_.path());
    // Comes before Restart because the server is constructed from options_.
    Adjust(options_);
    Restart();
}

void ServerTest::TearDown() {
    client_.reset();
    server_.reset();
}

void ServerTest::Restart() {
    // The old server is gone before the new one opens the same database.
    client_.reset();
    server_.reset();
    server_ = std::make_unique<Server>(options_);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    client_ = MakeClient(server_->port());
}

Reply ServerTest::Send(const std::string& method, const std::string& path, const std::string& token,
                       const std::optional<std::string>& body) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const std::string content = body.value_or("");
    const char* type = "application/json";
    httplib::Result result = method == "GET"    ? client_->Get(path, headers)
                             : method == "POST" ? client_->Post(path, headers, content, type)
                             : method == "PUT"  ? client_->Put(path, headers, content, type)
                                                : client_->Delete(path, headers, content, type);
    Reply reply;
    // Status stays 0, so a status check fails instead of reading a missing answer.
    if (!result) return reply;
    reply.status = result->status;
    reply.raw = result->body;
    // Text that is not JSON gives a discarded value instead of an exception; raw keeps the text.
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

Account ServerTest::NewPlayer(const std::string& name) {
    const auto reply = Send("POST", "/v1/players", {},
                            name.empty() ? nlohmann::json::object() : nlohmann::json{{"name", name}});
    EXPECT_EQ(reply.status, 201) << reply.raw;
    if (reply.status != 201) return {};
    return {reply.body.at("playerId").get<std::string>(), reply.body.at("token").get<std::string>()};
}

}  // namespace pimoly::server::testing
