// The server as a whole: its content files, its life across restarts, what stops it from starting, and
// the executable's command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "ContentRoute.h"
#include "Options.h"
#include "ServerFixture.h"

namespace pimoly::server::testing {
namespace {

using nlohmann::json;

// Runs the server both inside the test process and as the built executable, and checks what it
// serves, keeps, refuses and prints. The content tests plant a small folder with a secret beside
// it, then ask for files by honest and by twisted paths. Others write through one server and read
// after a restart, or start servers with one setting spoiled at a time. The certificate test runs
// the script that makes the certificates and then serves with its result. Temporary folders hold
// what the tests write, so they leave nothing for each other.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a caller comparing two reads must
// first make sure that one of them is not empty.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Looked for in the body of every refused path, so that a leak under an error status fails the
// test too.
constexpr const char* kSecret = "top secret, outside the content folder";

class ServerContent : public ServerTest {
  protected:
    // Everything is written under the test's temporary folder, with the secrets one level above
    // the content folder, just where a single ".." would lead.
    void Adjust(ServerOptions& options) override {
        Write(dir_.path() / "content" / "ourgames.json", R"({"games": []})");
        // The first byte is not valid UTF-8, so this content also shows that files pass through as
        // bytes.
        Write(dir_.path() / "content" / "banners" / "a.png", "\x89PNG");
        Write(dir_.path() / "secret.txt", kSecret);
        Write(dir_.path() / "content" / "deals" / "ads.json",
              R"({"video": "{{origin}}/cdn/html5-common/deals/a.png", "twice": "{{origin}}{{origin}}"})");
        Write(dir_.path() / "content" / "banners" / "notes.txt", "{{origin}}");
        // This holds both the secret and a placeholder, so a path that escaped through the
        // handling of JSON files would be noticed as well.
        Write(dir_.path() / "secret.json", std::string(kSecret) + "{{origin}}");
        options.contentDir = (dir_.path() / "content").string();
    }
    // A GET with the Host header the client sends, or this one.
    Reply GetWithHost(const std::string& path, const std::optional<std::string>& host) {
        httplib::Headers headers;
        // No value and an empty value differ: without one the client fills in its own Host, while
        // an empty string is set as the header's value.
        if (host) headers.emplace("Host", *host);
        Reply reply;
        if (auto result = client_->Get(path, headers)) {
            reply.status = result->status;
            reply.raw = result->body;
            // The last argument turns exceptions off: a body that is not JSON becomes a discarded
            // value, and raw still holds its text.
            reply.body = nlohmann::json::parse(result->body, nullptr, false);
        }
        return reply;
    }
};

TEST_F(ServerContent, ServesTheFolderAndNothingOutsideIt) {
    const auto list = Send("GET", "/cdn/html5-common/ourgames.json");
    EXPECT_EQ(list.status, 200);
    // A JSON file without a placeholder must come out byte for byte, spacing included, so the raw
    // text is compared.
    EXPECT_EQ(list.raw, R"({"games": []})");
    EXPECT_EQ(Send("GET", "/cdn/html5-common/banners/a.png").raw, "\x89PNG");
    EXPECT_EQ(Send("GET", "/cdn/html5-common/missing.json").status, 404);
    // Only success is ruled out; the exact refusal is left open.
    EXPECT_NE(Send("POST", "/cdn/html5-common/ourgames.json", {}, std::optional<std::string>("{}")).status,
              200);

    // The same two steps up are tried plain, percent-encoded in either case, with an encoded
    // slash, with a backslash, after a double slash and through a folder that exists. Any status
    // but 200 will do, as long as the body does not hold the secret.
    for (const char* path : {
             "/cdn/html5-common/../secret.txt",
             "/cdn/html5-common/%2e%2e/secret.txt",
             "/cdn/html5-common/%2E%2E%2Fsecret.txt",
             "/cdn/html5-common/..%2fsecret.txt",
             "/cdn/html5-common/banners/../../secret.txt",
             "/cdn/html5-common/banners/%2e%2e/%2e%2e/secret.txt",
             "/cdn/html5-common/..\\secret.txt",
             "/cdn/html5-common//../secret.txt",
             "/cdn/secret.txt",
             "/secret.txt",
         }) {
        const auto reply = Send("GET", path);
        EXPECT_NE(reply.status, 200) << path;
        EXPECT_EQ(reply.raw.find(kSecret), std::string::npos) << path;
    }
}

TEST(ContentOrigin, APlainHostAndPortOrTheBuildsFallback) {
    // An empty host gives the fallback. Its value is not fixed here, only that something follows
    // the scheme.
    const std::string fallback = ContentOrigin("");
    // rfind with position 0 can match only at the start, so comparing it with 0 tests for a
    // prefix.
    EXPECT_EQ(fallback.rfind("https://", 0), 0u);
    EXPECT_GT(fallback.size(), std::string("https://").size());
    struct Case {
        std::string host;
        std::string origin;  // empty: the fallback
    };
    // An accepted host keeps its letter case and its port, even 443. A path, a quote, a space, a
    // user part, brackets, a port without a name, a line break or 300 characters each lead to the
    // fallback, because the host is text chosen by the client that ends up inside a document.
    const Case cases[] = {
        {"127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"content.pimoly.example", "https://content.pimoly.example"},
        {"Game-2.example:443", "https://Game-2.example:443"},
        {"", ""},
        {"evil.example/path", ""},
        {"evil.example\"><script>", ""},
        {"a b", ""},
        {"user@evil.example", ""},
        {"[::1]:8443", ""},
        {":8443", ""},
        {"host\r\nSet-Cookie: x", ""},
        {std::string(300, 'a'), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentOrigin(c.host), c.origin.empty() ? fallback : c.origin) << c.host;
    // Each whole placeholder is replaced, and one that merely resembles it stays: "{{orig}}" comes
    // out unchanged.
    EXPECT_EQ(ExpandOrigin("{{origin}}/a {{origin}} {{orig}}", "https://h:1"),
              "https://h:1/a https://h:1 {{orig}}");
}

TEST_F(ServerContent, JsonFilesNameTheServerTheRequestReached) {
    // The port is taken from the running server, so the expected origin follows whatever port this
    // run got.
    const std::string origin = "https://127.0.0.1:" + std::to_string(server_->port());
    const auto ads = Send("GET", "/cdn/html5-common/deals/ads.json");
    ASSERT_EQ(ads.status, 200) << ads.raw;
    EXPECT_EQ(ads.body.value("video", ""), origin + "/cdn/html5-common/deals/a.png");
    // Two placeholders with nothing between them must both be replaced.
    EXPECT_EQ(ads.body.value("twice", ""), origin + origin);

    EXPECT_EQ(GetWithHost("/cdn/html5-common/deals/ads.json", "content.pimoly.example:8443")
                  .body.value("video", ""),
              "https://content.pimoly.example:8443/cdn/html5-common/deals/a.png");
    // A Host that is no plain host[:port] never reaches the document.
    for (const char* host : {"evil.example/\"x", "a b", "", "[::1]"}) {
        // Made into a std::string so that the empty entry is sent as an empty Host and not taken
        // for "no host given".
        const auto reply = GetWithHost("/cdn/html5-common/deals/ads.json", std::string(host));
        if (reply.status != 200) continue;  // refused before it got here
        // The path after the origin must survive the fallback, so the whole address is compared
        // and not just its start.
        EXPECT_EQ(reply.body.value("video", ""), ContentOrigin("") + "/cdn/html5-common/deals/a.png") << host;
    }
    // Only JSON documents are filled in; other files go out as they are, and nothing outside the folder.
    EXPECT_EQ(Send("GET", "/cdn/html5-common/banners/notes.txt").raw, "{{origin}}");
    for (const char* path : {"/cdn/html5-common/../secret.json", "/cdn/html5-common/%2e%2e/secret.json",
                             "/cdn/html5-common/deals/../../secret.json", "/cdn/html5-common//secret.json",
                             "/cdn/html5-common/missing.json"}) {
        const auto reply = Send("GET", path);
        EXPECT_NE(reply.status, 200) << path;
        EXPECT_EQ(reply.raw.find(kSecret), std::string::npos) << path;
    }
}

using ServerShippedContent = ServerTest;

// The game reads these fields of every sibling game; a mistyped one would silently show an empty row. An
// entry without package identifiers is a game not out yet, which the game greys.
TEST_F(ServerShippedContent, OurgamesListIsWhatTheGameReads) {
    const auto reply = Send("GET", "/cdn/html5-common/ourgames.json");
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.body.is_object());
    const auto& games = reply.body.at("games");
    ASSERT_TRUE(games.is_array());
    EXPECT_GE(games.size(), 2u);
    // The prefix has the real port in it, so a placeholder left in the list, or an address fixed
    // to another port, fails the check on imagePath below.
    const std::string banners =
        "https://127.0.0.1:" + std::to_string(server_->port()) + "/cdn/html5-common/banners/";
    for (const auto& game : games) {
        // contains has to come before the index: the game is const here, and indexing a const json
        // object with an absent key is undefined.
        for (const char* key :
             {"name", "description", "imagePath", "landingPageURL", "iosBundleID", "aosBundleID"})
            EXPECT_TRUE(game.contains(key) && game[key].is_string()) << key << " in " << game.dump();
        // The two bundle identifiers are left out because a game not out yet has them empty.
        for (const char* key : {"name", "description", "imagePath", "landingPageURL"})
            EXPECT_FALSE(game.value(key, "").empty()) << key << " in " << game.dump();
        // Only a whole number passes; 10.0 or "10" would not.
        EXPECT_TRUE(game.contains("rewardCoin") && game["rewardCoin"].is_number_integer()) << game.dump();
        EXPECT_EQ(game.value("landingPageURL", "").rfind("https://", 0), 0u) << game.dump();
        // Every banner is on this server, whatever its port, and is there.
        const std::string image = game.value("imagePath", "");
        // This must stop the test when it fails, because the next step cuts the address at "/cdn/"
        // and substr throws if that is not found.
        ASSERT_EQ(image.rfind(banners, 0), 0u) << game.dump();
        const auto banner = Send("GET", image.substr(image.find("/cdn/")));
        EXPECT_EQ(banner.status, 200) << image;
        EXPECT_EQ(banner.raw.rfind("\x89PNG", 0), 0u) << image;
    }
}

using ServerRestart = ServerTest;

// Stores one value of each kind under a single player, then reads all of them through the
// restarted server. The token from before the restart is used again, so the account itself must
// have survived too.
TEST_F(ServerRestart, DatabaseSurvivesARestart) {
    const Account p = NewPlayer("Tamo");
    const std::string base = "/v1/players/" + p.id;
    ASSERT_EQ(Send("POST", base + "/leaderboards/" + kLeaderboard + "/scores", p.token, json{{"score", 777}})
                  .status,
              200);
    ASSERT_EQ(
        Send("POST", base + "/achievements/" + kFirstAchievement, p.token, json{{"progress", 100}}).status,
        200);
    ASSERT_EQ(Send("PUT", base + "/savedgames/slot", p.token,
                   json{{"baseVersion", 0}, {"playedTimeMillis", 9}, {"description", "d"}, {"data", "AQID"}})
                  .status,
              200);

    Restart();
    EXPECT_EQ(Send("GET", base, p.token).body.at("name"), "Tamo");
    const auto top = Send("GET", base + "/leaderboards/" + kLeaderboard, p.token);
    EXPECT_EQ(top.body.at("me").at("score"), 777);
    // Reads the first entry of the list, so kFirstAchievement has to be the one listed first.
    EXPECT_EQ(Send("GET", base + "/achievements", p.token).body["achievements"][0]["unlocked"], true);
    const auto save = Send("GET", base + "/savedgames/slot", p.token);
    EXPECT_EQ(save.body.at("data"), "AQID");
    // Still 1: opening the database again must not count as a commit.
    EXPECT_EQ(save.body.at("version"), 1);
}

// The database holds token hashes and saved games: no other local user may read it, nor its -wal and
// -shm files, whether the server makes them or finds them left by an earlier run.
TEST(ServerDatabase, FilesAreTheOwnersOnly) {
    namespace fs = std::filesystem;
    for (const bool leftBefore : {false, true}) {
        SCOPED_TRACE(leftBefore ? "files left readable by an earlier run" : "new files");
        // A folder for each pass, so the second does not find the files of the first.
        TempDir dir;
        const ServerOptions options = TestOptions(dir.path());
        // SQLite names its write-ahead log and shared-memory file after the database, with these
        // endings.
        const std::vector<std::string> files = {options.database, options.database + "-wal",
                                                options.database + "-shm"};
        if (leftBefore) {
            for (const auto& file : files) {
                // SQLite takes an empty file for a new database, so the server can still start on
                // it.
                Write(file, "");
                // This is mode 0644; the server has to narrow it to 0600.
                fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
            }
        }
        Server server(options);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        // Creating a player makes the server write, so that all three files exist. They are
        // checked while it still runs, because SQLite removes the two side files when the last
        // connection closes cleanly.
        const auto created = MakeClient(server.port())->Post("/v1/players", "{}", "application/json");
        ASSERT_TRUE(created && created->status == 201);
        for (const auto& file : files) {
            ASSERT_TRUE(fs::exists(file)) << file;
            // The equality is exact: a missing owner right fails as well as an extra one for
            // others. The mask drops special bits such as setuid.
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << file;
        }
    }
}

TEST(ServerStart, RefusesWhatItCannotServe) {
    TempDir dir;
    const ServerOptions good = TestOptions(dir.path());
    // Stays up through the whole loop, since the last case takes its port from it.
    Server running(good);
    std::string error;
    ASSERT_TRUE(running.Start(&error)) << error;
    Write(dir.path() / "empty-console.json", "{}");

    // Each case spoils one setting of options that are known to work, so a refusal can be put down
    // to that setting. Where possible the bad file exists and is readable: the key given as a
    // certificate fails by its content, not by its absence.
    const struct {
        const char* what;
        std::function<void(ServerOptions&)> change;
    } kCases[] = {
        {"no certificate", [](ServerOptions& o) { o.certFile.clear(); }},
        {"missing key", [&](ServerOptions& o) { o.keyFile = (dir.path() / "none.key").string(); }},
        {"key of another certificate",
         [](ServerOptions& o) {
             // A real key, but the authority's own, which does not belong to the server
             // certificate.
             o.keyFile = (std::filesystem::path(TestCertificates().ca).parent_path() / "ca.key").string();
         }},
        {"certificate that is no certificate", [](ServerOptions& o) { o.certFile = o.keyFile; }},
        {"missing content folder", [&](ServerOptions& o) { o.contentDir = (dir.path() / "none").string(); }},
        {"console without lists",
         [&](ServerOptions& o) { o.consoleFile = (dir.path() / "empty-console.json").string(); }},
        {"database in a missing folder",
         [&](ServerOptions& o) { o.database = (dir.path() / "no/such/db").string(); }},
        {"port in use", [&](ServerOptions& o) { o.port = running.port(); }},
    };
    for (const auto& c : kCases) {
        ServerOptions options = good;
        // A database of its own, so that sharing the running server's file cannot be the cause of
        // a refusal. It is set before the change because the database case replaces it.
        options.database = (dir.path() / "other.db").string();
        c.change(options);
        Server server(options);
        // Cleared each time, or the message of an earlier case could satisfy the check below.
        error.clear();
        EXPECT_FALSE(server.Start(&error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The message must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
    // A server that is already running refuses a second Start.
    EXPECT_FALSE(running.Start(&error));
    // Stopping twice must do no harm, and afterwards the port reads 0.
    running.Stop();
    running.Stop();
    EXPECT_EQ(running.port(), 0);
}

TEST(ServerCommandLine, ParsesOptionsAndRefusesBadOnes) {
    const std::vector<std::string> tls = {"--cert", "c.pem", "--key", "k.pem"};
    // Adds the certificate and key behind the given arguments, so that a refused line is not
    // refused merely for lacking them. In the case of a bare "--port" the next word is then
    // "--cert", which must not pass for a port number.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), tls.begin(), tls.end());
        return args;
    };
    std::string error;
    // Covers both ways of giving a value, as the next argument and after an equals sign.
    const auto parsed = ParseCommandLine(
        with({"--port", "0", "--address=0.0.0.0", "--database", "x.db", "--content", "c", "--console",
              "k.json", "--max-body", "10", "--web", "w", "--max-per-address", "0"}),
        &error);
    // The lines below dereference the result, so the test must stop here if there is none.
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->options.port, 0);
    EXPECT_EQ(parsed->options.address, "0.0.0.0");
    EXPECT_EQ(parsed->options.database, "x.db");
    EXPECT_EQ(parsed->options.contentDir, "c");
    EXPECT_EQ(parsed->options.webDir, "w");
    EXPECT_EQ(parsed->options.consoleFile, "k.json");
    EXPECT_EQ(parsed->options.maxBodyBytes, 10u);
    // Zero is accepted for this limit and -1 is not, while --max-body refuses zero, as the list
    // further down shows.
    EXPECT_EQ(parsed->options.maxConnectionsPerAddress, 0);
    EXPECT_EQ(parsed->options.certFile, "c.pem");

    const auto defaults = ParseCommandLine(tls, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->options.port, 8443);
    EXPECT_EQ(defaults->options.address, "127.0.0.1");
    EXPECT_EQ(defaults->options.contentDir, DefaultContentDir());
    EXPECT_EQ(defaults->options.webDir, DefaultWebDir());
    EXPECT_EQ(defaults->options.maxConnectionsPerAddress, 8);
    // Help is granted without the certificate and key that are otherwise demanded.
    EXPECT_TRUE(ParseCommandLine({"--help"}, &error)->help);

    // 65536 is one more than a 16-bit port can hold, and "80x" starts with a good number but does
    // not end with it. The last two lines give only half of the certificate pair.
    for (const auto& args : std::vector<std::vector<std::string>>{with({"--port", "65536"}),
                                                                  with({"--port", "-1"}),
                                                                  with({"--port", "80x"}),
                                                                  with({"--port"}),
                                                                  with({"--max-body", "0"}),
                                                                  with({"--max-per-address", "-1"}),
                                                                  with({"--bogus"}),
                                                                  with({"--database", ""}),
                                                                  with({"--web", ""}),
                                                                  with({"extra"}),
                                                                  with({"--data-dir", ""}),
                                                                  {"--cert", "c.pem"},
                                                                  {"--key", "k.pem"}}) {
        error.clear();
        EXPECT_FALSE(ParseCommandLine(args, &error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(ServerCertificates, MadeOnceAndKeptWhileValid) {
    TempDir dir;
    // The quotes keep a folder name with spaces together as one argument, and 2>&1 brings error
    // messages into the output that is checked.
    const std::string command =
        std::string("bash '") + PIMOLY_MAKE_CERTS + "' '" + dir.path().string() + "' 2>&1";
    // Each run must succeed and print nothing, also when it finds nothing to do.
    auto run = [&] {
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[256];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        // If popen failed the status is -1 and the check fails. Otherwise pclose gives 0 only for
        // a normal exit with code 0.
        const int status = pipe ? pclose(pipe) : -1;
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "");
    };
    const auto ca = dir.path() / "ca.pem";
    const auto cert = dir.path() / "server.pem";
    run();
    const std::string firstCa = ReadAll(ca), firstCert = ReadAll(cert);
    // Both reads of an absent file would be empty and equal, which would make the comparisons
    // after the second run pass for nothing.
    ASSERT_FALSE(firstCa.empty());
    for (const char* key : {"ca.key", "server.key"})
        EXPECT_EQ(std::filesystem::status(dir.path() / key).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << key;

    run();
    EXPECT_EQ(ReadAll(ca), firstCa);
    EXPECT_EQ(ReadAll(cert), firstCert);

    // A broken server certificate is made again, under the same authority a player may already trust.
    Write(cert, "not a certificate");
    run();
    EXPECT_EQ(ReadAll(ca), firstCa);
    // This shows only that the file was replaced; the connection below shows that the new
    // certificate works with its key.
    EXPECT_NE(ReadAll(cert), "not a certificate");
    ServerOptions options = TestOptions(dir.path());
    options.certFile = cert.string();
    options.keyFile = (dir.path() / "server.key").string();
    Server server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // The client checks the name it connects to, so the certificate has to name "localhost".
    auto client = std::make_unique<httplib::SSLClient>("localhost", server.port());
    client->set_ca_cert_path(ca.string().c_str());
    // With verification on, a result comes back only if the new certificate was issued by the
    // authority that was kept.
    client->enable_server_certificate_verification(true);
    const auto result = client->Get("/cdn/html5-common/ourgames.json");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
}

// Runs the built executable; gives its exit status and the first line it printed.
struct Run {
    // Stays -1 when the pipe cannot be made, and is set to -1 when a signal ended the program, so
    // neither can be mistaken for an exit code.
    int status = -1;
    std::string firstLine;
};
// Forks, sends the child's output into a pipe and reads it up to the first line end. Pass true for
// a server that would go on running, which is then sent SIGTERM; with false the program must end
// by itself, or waitpid waits forever.
Run RunServer(const std::vector<std::string>& args, bool stopAfterFirstLine) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Errors go into the same pipe, so the first line is the first one printed to either
        // stream.
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{const_cast<char*>(PIMOLY_SERVER_EXE)};
        // The pointers borrow from args, which is still alive when execv copies the strings.
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(PIMOLY_SERVER_EXE, argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is the shell's code for a command it could not find.
        _exit(127);
    }
    // With this end left open here, read would never report the end of the output, and a child
    // that exits without a line end would hang the test.
    close(out[1]);
    Run run;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') run.firstLine += c;
    // By now the line has been read, so the signal does not arrive before the server announced
    // itself.
    if (stopAfterFirstLine) kill(pid, SIGTERM);
    // Closed before the wait, so that a child still printing cannot block on a full pipe.
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ServerExecutable, AnnouncesItsPortAndStopsOnSigterm) {
    TempDir dir;
    const auto& certificates = TestCertificates();
    // Port 0 lets the system choose. The printed line must then show the port really in use, which
    // is why the pattern below refuses a leading zero.
    const auto started = RunServer({"--port", "0", "--database", (dir.path() / "db").string(), "--cert",
                                    certificates.cert, "--key", certificates.key},
                                   true);
    EXPECT_TRUE(
        std::regex_match(started.firstLine, std::regex(R"(listening on https://127\.0\.0\.1:[1-9][0-9]*)")))
        << started.firstLine;
    // Zero proves that the program handled SIGTERM and ended by itself; being killed by it would
    // give -1.
    EXPECT_EQ(started.status, 0);

    // The certificate options are absent too, yet the message has to name the port, and the exit
    // code for a bad command line is 2.
    const auto bad = RunServer({"--port", "eighty"}, false);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.firstLine.find("--port"), std::string::npos) << bad.firstLine;
}

}  // namespace
}  // namespace pimoly::server::testing
