// The API's contract at its edges: sign-up, who may call what, and the answers to bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "Console.h"
#include "ServerFixture.h"

namespace pimoly::server::testing {
namespace {

using nlohmann::json;

// Binary mode keeps the bytes as stored. A file that cannot be opened reads as an empty string, so
// callers need a check that they found something.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every route under /v1/players/{id}; {id} is filled in with the player's id.
struct Route {
    const char* method;
    const char* path;
    // nullptr for a route that is called without a body.
    const char* body;
};
// The test walks this list in order with one player, so the PUT of the slot has to stay ahead of
// its GET and DELETE for these to have a save to act on.
const Route kPlayerRoutes[] = {
    {"GET", "/v1/players/{id}", nullptr},
    {"GET", "/v1/players/{id}/achievements", nullptr},
    {"POST", "/v1/players/{id}/achievements/CgkIpmly0001EAIQAQ", R"({"progress": 10})"},
    {"POST", "/v1/players/{id}/leaderboards/CgkIpmly0001EAIQCg/scores", R"({"score": 10})"},
    {"GET", "/v1/players/{id}/leaderboards/CgkIpmly0001EAIQCg", nullptr},
    {"PUT", "/v1/players/{id}/savedgames/slot",
     R"({"baseVersion": 0, "playedTimeMillis": 1, "description": "", "data": ""})"},
    {"GET", "/v1/players/{id}/savedgames/slot", nullptr},
    {"DELETE", "/v1/players/{id}/savedgames/slot", nullptr},
};

// The braces are escaped because a regex reads them as a repeat count. The id is used as
// replacement text, where a $ would be special; ids are "p_" and hex digits, so they contain none.
std::string Fill(const char* path, const std::string& id) {
    return std::regex_replace(path, std::regex(R"(\{id\})"), id);
}

using ServerPlayers = ServerTest;

// An empty object is a valid sign-up and gets a made-up name such as "Player 0042". regex_match
// has to match the whole string, so the patterns also fix the lengths: 18 characters for an id, 64
// for a token.
TEST_F(ServerPlayers, SignUpGivesIdTokenAndName) {
    const auto anonymous = Send("POST", "/v1/players", {}, json::object());
    ASSERT_EQ(anonymous.status, 201) << anonymous.raw;
    const auto id = anonymous.body.at("playerId").get<std::string>();
    const auto token = anonymous.body.at("token").get<std::string>();
    EXPECT_TRUE(std::regex_match(id, std::regex("p_[0-9a-f]{16}"))) << id;
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_TRUE(
        std::regex_match(anonymous.body.at("name").get<std::string>(), std::regex("Player [0-9]{4}")));

    const auto named = Send("POST", "/v1/players", {}, json{{"name", "Tamo 타모"}});
    ASSERT_EQ(named.status, 201);
    EXPECT_EQ(named.body.at("name"), "Tamo 타모");
    EXPECT_NE(named.body.at("token"), anonymous.body.at("token"));

    const auto fetched = Send("GET", "/v1/players/" + id, token);
    ASSERT_EQ(fetched.status, 200);
    // Compares the whole object, so a token or other extra field in the answer would fail the
    // test.
    EXPECT_EQ(fetched.body, (json{{"playerId", id}, {"name", anonymous.body.at("name")}}));
}

TEST_F(ServerPlayers, TokensAreNotStoredInTheClear) {
    const Account player = NewPlayer();
    // Uses the token once on a route that writes, so the search below also covers whatever the
    // server stores when a token is used.
    ASSERT_EQ(Send("POST", "/v1/players/" + player.id + "/leaderboards/" + kLeaderboard + "/scores",
                   player.token, json{{"score", 1}})
                  .status,
              200);
    // Stopped before its files are read, so the test does not read them while the server is
    // writing.
    server_->Stop();
    std::string files;
    // Reads everything in the folder rather than just server.db, since a database may keep recent
    // writes in files beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files += ReadAll(entry.path());
    // Finding the id proves that the player's data was really read; without it, a missing token
    // would prove nothing.
    ASSERT_NE(files.find(player.id), std::string::npos) << "the store was not where the test looked";
    EXPECT_EQ(files.find(player.token), std::string::npos);
}

using ServerAuth = ServerTest;

TEST_F(ServerAuth, PlayerRoutesNeedThatPlayersToken) {
    const Account owner = NewPlayer();
    const Account other = NewPlayer();
    // Has the shape of a real token, 64 hex digits, so it can be refused only for being unknown
    // and not for its form.
    const std::string unknown(64, 'a');
    // Each header differs from the accepted one in a single respect. The tail case adds one digit
    // to the owner's valid token, which a comparison of just the first 64 characters would let
    // through.
    const struct {
        const char* what;
        std::string header;
    } kRefused[] = {
        {"no token", ""},
        {"unknown token", "Bearer " + unknown},
        {"another player's token", "Bearer " + other.token},
        {"no scheme", owner.token},
        {"other scheme", "Basic " + owner.token},
        {"token with a tail", "Bearer " + owner.token + "0"},
    };
    for (const auto& route : kPlayerRoutes) {
        const std::string path = Fill(route.path, owner.id);
        const std::string body = route.body ? route.body : "";
        for (const auto& refused : kRefused) {
            httplib::Headers headers;
            if (!refused.header.empty()) headers.emplace("Authorization", refused.header);
            // Built by hand because Send puts "Bearer " before its token, and some cases need a
            // header without that scheme.
            httplib::Request req;
            req.method = route.method;
            req.path = path;
            req.headers = headers;
            req.body = body;
            if (!body.empty()) req.set_header("Content-Type", "application/json");
            const auto result = client_->send(req);
            ASSERT_TRUE(result) << route.method << " " << path;
            EXPECT_EQ(result->status, 401) << route.method << " " << path << " with " << refused.what;
            EXPECT_TRUE(json::parse(result->body, nullptr, false).contains("error"));
        }
        // The same request with the owner's token shows that the refusals came from the header and
        // not from the path or body. Other 4xx answers are let through, since this test is about
        // access and not about what the route does.
        const auto allowed = Send(route.method, path, owner.token,
                                  route.body ? std::optional<std::string>(route.body) : std::nullopt);
        EXPECT_NE(allowed.status, 401) << route.method << " " << path;
        EXPECT_LT(allowed.status, 500) << route.method << " " << path;
    }
}

using ServerErrors = ServerTest;

TEST_F(ServerErrors, BadInputIs400WithAnErrorText) {
    const Account p = NewPlayer();
    const std::string base = "/v1/players/" + p.id;
    const std::string achievement = base + "/achievements/" + kFirstAchievement;
    const std::string scores = base + "/leaderboards/" + kLeaderboard + "/scores";
    const std::string board = base + "/leaderboards/" + kLeaderboard;
    const std::string save = base + "/savedgames/slot";
    // Starts from a complete save and changes or drops one field, so a refusal can be traced to
    // that field. saveBody("baseVersion", -1), for example, leaves the other three as they are.
    auto saveBody = [](const char* field, json value) {
        json body = {
            {"baseVersion", 0}, {"playedTimeMillis", 1000}, {"description", "Run 3"}, {"data", "AAEC"}};
        // A discarded value stands for "leave the field out". null could not do that, because it
        // is a value JSON can carry and a case of its own.
        if (value.is_discarded())
            body.erase(field);
        else
            body[field] = std::move(value);
        return body.dump();
    };
    const json kMissing = json(json::value_t::discarded);
    // Many cases sit one step past a limit: a name of 41 characters, a count of 0 or 101, a
    // description of 201. 9223372036854775808 is one more than an int64 holds, and 1e3 is refused
    // although its value is whole, because JSON parses it as a floating-point number. The \t in
    // the raw string reaches the server as a JSON escape, so that body parses and the name itself
    // is at fault. "AAE" is base64 cut short of a multiple of four.
    const struct {
        std::string method, path, body;
    } kCases[] = {
        {"POST", "/v1/players", "not json"},
        {"POST", "/v1/players", "[]"},
        {"POST", "/v1/players", ""},
        {"POST", "/v1/players", R"({"name": 7})"},
        {"POST", "/v1/players", R"({"name": ""})"},
        {"POST", "/v1/players", R"({"name": "tab\there"})"},
        {"POST", "/v1/players", json{{"name", std::string(41, 'x')}}.dump()},
        {"POST", achievement, "{"},
        {"POST", achievement, "{}"},
        {"POST", achievement, R"({"progress": "50"})"},
        {"POST", achievement, R"({"progress": true})"},
        {"POST", achievement, R"({"progress": -1})"},
        {"POST", achievement, R"({"progress": 100.5})"},
        {"POST", scores, "{}"},
        {"POST", scores, R"({"score": null})"},
        {"POST", scores, R"({"score": 1.5})"},
        {"POST", scores, R"({"score": "100"})"},
        {"POST", scores, R"({"score": 9223372036854775808})"},
        {"POST", scores, R"({"score": 1e3})"},
        {"GET", board + "?count=0", ""},
        {"GET", board + "?count=101", ""},
        {"GET", board + "?count=ten", ""},
        {"GET", board + "?count=5x", ""},
        {"PUT", save, "null"},
        {"PUT", save, saveBody("baseVersion", kMissing)},
        {"PUT", save, saveBody("playedTimeMillis", kMissing)},
        {"PUT", save, saveBody("description", kMissing)},
        {"PUT", save, saveBody("data", kMissing)},
        {"PUT", save, saveBody("baseVersion", "0")},
        {"PUT", save, saveBody("baseVersion", -1)},
        {"PUT", save, saveBody("playedTimeMillis", -1)},
        {"PUT", save, saveBody("playedTimeMillis", 1.25)},
        {"PUT", save, saveBody("description", 5)},
        {"PUT", save, saveBody("description", std::string(201, 'd'))},
        {"PUT", save, saveBody("data", 12)},
        {"PUT", save, saveBody("data", "AAE")},
        {"PUT", save, saveBody("data", "AA=C")},
        {"PUT", save, saveBody("data", "AA C")},
        {"PUT", save, saveBody("data", "AA!=")},
        {"PUT", save, saveBody("data", "====")},
        {"PUT", base + "/savedgames/" + std::string(101, 'n'), saveBody("data", "")},
        {"PUT", base + "/savedgames/bad%20name", saveBody("data", "")},
        {"GET", base + "/savedgames/caf%C3%A9", ""},
        {"DELETE", base + "/savedgames/a+b", ""},
    };
    for (const auto& c : kCases) {
        // The explicit optional selects the overload that sends the text unchanged. Passed as
        // json, the body would be dumped again and arrive as a quoted string.
        const auto reply = Send(c.method, c.path, p.token, std::optional<std::string>(c.body));
        EXPECT_EQ(reply.status, 400) << c.method << " " << c.path << " " << c.body << " -> " << reply.raw;
        // The order matters: contains guards the lookup, since reading a missing key from a const
        // json is undefined.
        EXPECT_TRUE(reply.body.is_object() && reply.body.contains("error") && reply.body["error"].is_string())
            << c.method << " " << c.path << " " << c.body << " -> " << reply.raw;
    }
    // Limits themselves are accepted.
    const std::string longest = base + "/savedgames/" + std::string(100, 'n');
    // The name has 100 characters and the description 200, each one less than the lengths refused
    // above.
    EXPECT_EQ(
        Send("PUT", longest, p.token, std::optional(saveBody("description", std::string(200, 'd')))).status,
        200);
    std::string korean;
    for (int i = 0; i < 200; ++i) korean += "타";  // 200 characters, 600 bytes
    // Passes only if the length is counted in characters: counted in bytes, this text would be 600
    // against a limit of 200.
    EXPECT_EQ(Send("PUT", longest, p.token, std::optional(saveBody("description", korean))).status, 200);
    // The lowest int64 is a valid score, the counterpart of the refused value just above the
    // highest.
    EXPECT_EQ(Send("POST", scores, p.token, json{{"score", INT64_MIN}}).status, 200);
}

TEST_F(ServerErrors, UnknownThingsAre404) {
    const Account p = NewPlayer();
    const std::string base = "/v1/players/" + p.id;
    // The token and the bodies are valid, so the answer can only be about the thing named in the
    // path. The ids ending in ZZ look like real ones but are not in the console.
    const struct {
        std::string method, path, body;
    } kCases[] = {
        {"POST", base + "/achievements/CgkIpmly0001EAIQZZ", R"({"progress": 1})"},
        {"POST", base + "/leaderboards/CgkIpmly0001EAIQZZ/scores", R"({"score": 1})"},
        {"GET", base + "/leaderboards/CgkIpmly0001EAIQZZ", ""},
        {"GET", base + "/savedgames/none", ""},
        {"DELETE", base + "/savedgames/none", ""},
        {"GET", "/v1/nothing", ""},
        {"GET", "/", ""},
    };
    for (const auto& c : kCases) {
        const auto reply = Send(c.method, c.path, p.token, std::optional<std::string>(c.body));
        EXPECT_EQ(reply.status, 404) << c.method << " " << c.path;
        EXPECT_TRUE(reply.body.is_object() && reply.body.contains("error")) << c.path << " -> " << reply.raw;
    }
}

// httplib caps each header line but not their number, and holds the whole head in memory.
TEST_F(ServerErrors, AHeadPastItsCapIs431) {
    // 10 headers make about 40,000 bytes and pass; 20 make about 80,000 and do not, so the cap
    // lies between. A single header has the same size in both cases, which leaves the total as the
    // difference.
    const struct {
        int headers;  // of 4,000 bytes each
        int status;
    } kCases[] = {{10, 200}, {20, 431}};
    for (const auto& c : kCases) {
        httplib::Headers headers;
        for (int i = 0; i < c.headers; ++i)
            headers.emplace("X-Filler-" + std::to_string(i), std::string(4000, 'x'));
        // A client per case, so a connection the server closes after a refusal cannot affect the
        // next one.
        auto client = MakeClient(server_->port());
        const auto result = client->Get("/cdn/html5-common/ourgames.json", headers);
        ASSERT_TRUE(result) << c.headers << " headers: " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status) << c.headers << " headers";
        // contains is false for a value that is not an object, so this holds for a 200 answer of
        // whatever shape and demands an error text with the 431.
        EXPECT_EQ(json::parse(result->body, nullptr, false).contains("error"), c.status != 200)
            << result->body;
    }
}

class ServerBodyLimit : public ServerTest {
  protected:
    // Small enough that a test can cross it with a few kilobytes. SetUp calls this before the
    // server is constructed, so the limit is in force from the first request.
    void Adjust(ServerOptions& options) override { options.maxBodyBytes = 4096; }
};

TEST_F(ServerBodyLimit, LargerBodiesAre413) {
    const Account p = NewPlayer();
    const std::string save = "/v1/players/" + p.id + "/savedgames/slot";
    // The fields around the data take 65 bytes: 4000 characters make a body of 4065, under the
    // limit of 4096, and 4096 make 4161, over it. Both counts are multiples of four, so the data
    // is valid base64 and size is the one thing that differs.
    auto body = [](size_t dataChars) {
        return json{{"baseVersion", 0},
                    {"playedTimeMillis", 1},
                    {"description", ""},
                    {"data", std::string(dataChars, 'A')}}
            .dump();
    };
    EXPECT_EQ(Send("PUT", save, p.token, std::optional<std::string>(body(4000))).status, 200);
    const auto refused = Send("PUT", save, p.token, std::optional<std::string>(body(4096)));
    EXPECT_EQ(refused.status, 413);
    EXPECT_TRUE(refused.body.is_object() && refused.body.contains("error")) << refused.raw;
    // The same on a route that takes no token.
    EXPECT_EQ(
        Send("POST", "/v1/players", {}, std::optional<std::string>(std::string(5000, ' ') + "{}")).status,
        413);
}

// httplib checks only a Content-Length against the limit; these bodies come without one or grow after it.
TEST_F(ServerBodyLimit, ChunkedAndCompressedBodiesObeyItToo) {
    // Leading spaces are legal JSON, so if the limit were missed this would parse as {} and sign
    // up a player with 201. A run of one character also compresses to roughly a kilobyte, so the
    // gzip case announces a length under 4096 and passes the limit only once inflated.
    const std::string big = std::string(1 << 20, ' ') + "{}";
    const struct {
        const char* what;
        std::string body;
        bool chunked, gzip;
        int status;
    } kCases[] = {
        {"plain, under the limit", "{}", false, false, 201},
        {"chunked, under the limit", "{}", true, false, 201},
        {"chunked, past the limit", big, true, false, 413},
        {"gzip that inflates past the limit", big, false, true, 413},
    };
    for (const auto& c : kCases) {
        auto client = MakeClient(server_->port());
        client->set_compress(c.gzip);
        // Given a content provider without a length, httplib sends the body chunked and with no
        // Content-Length. It calls the provider again with a growing offset until done is called:
        // big is 1,048,578 bytes, so it goes out as 64 pieces of 16,384 and a last one of 2.
        const auto result = c.chunked ? client->Post(
                                            "/v1/players",
                                            [&](size_t offset, httplib::DataSink& sink) {
                                                // In pieces, as a client streaming its body would.
                                                const size_t piece =
                                                    std::min<size_t>(16 << 10, c.body.size() - offset);
                                                // A failed write means the connection no longer
                                                // takes data; returning false ends the upload.
                                                if (piece > 0 && !sink.write(c.body.data() + offset, piece))
                                                    return false;
                                                // Has to be called with the last piece, as nothing
                                                // else tells httplib that the body is complete.
                                                if (offset + piece == c.body.size()) sink.done();
                                                return true;
                                            },
                                            "application/json")
                                      : client->Post("/v1/players", c.body, "application/json");
        // The refusal has to arrive as an answer even if the client was still sending; a
        // connection dropped without one fails here.
        ASSERT_TRUE(result) << c.what << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        const json body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains(c.status == 201 ? "playerId" : "error"))
            << c.what << ": " << result->body;
    }
}

using ServerAchievements = ServerTest;

TEST_F(ServerAchievements, ListedInConsoleOrderInTheAskedLanguage) {
    std::string error;
    // The same file TestOptions gives the server, so the expected texts and their order come from
    // the source the server uses.
    const auto console = Console::Load(PIMOLY_SERVER_CONSOLE, &error);
    ASSERT_TRUE(console) << error;
    // Also keeps the loops below from passing on an empty list.
    ASSERT_EQ(console->achievements.size(), 9u);
    const Account p = NewPlayer();
    // XX is no language of the console; it is there to check the fallback to English.
    for (const char* language : {"EN", "KO", "JA", "CHT", "CHS", "XX"}) {
        const auto reply = Send("GET", "/v1/players/" + p.id + "/achievements?lang=" + language, p.token);
        ASSERT_EQ(reply.status, 200);
        const auto& list = reply.body.at("achievements");
        ASSERT_EQ(list.size(), console->achievements.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& expected = console->achievements[i];
            EXPECT_EQ(list[i].at("id"), expected.id);
            EXPECT_EQ(list[i].at("name"), expected.name.In(language)) << language;
            EXPECT_EQ(list[i].at("description"), expected.description.In(language)) << language;
            // The player is new, so nothing has been reported yet.
            EXPECT_EQ(list[i].at("progress"), 0);
            EXPECT_EQ(list[i].at("unlocked"), false);
        }
    }
    // Without this the loop could pass with English everywhere, because it takes its expected
    // texts from the same In.
    EXPECT_NE(console->achievements[0].name.In("KO"), console->achievements[0].name.In("EN"));
    EXPECT_EQ(console->achievements[0].name.In("XX"), console->achievements[0].name.In("EN"));
}

TEST_F(ServerAchievements, ProgressOnlyGrowsAndUnlockStays) {
    const Account p = NewPlayer();
    const std::string path = "/v1/players/" + p.id + "/achievements/" + kFirstAchievement;
    // Traced: 30 is stored; 20 is lower, so 30 stays; 99.5 is stored but does not unlock; 100
    // unlocks; a later 10 changes neither the progress nor the unlock.
    const struct {
        double report, progress;
        bool unlocked;
    } kSteps[] = {{30, 30, false}, {20, 30, false}, {99.5, 99.5, false}, {100, 100, true}, {10, 100, true}};
    for (const auto& step : kSteps) {
        const auto reply = Send("POST", path, p.token, json{{"progress", step.report}});
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body.at("id"), kFirstAchievement);
        // Exact comparison is fine here: 99.5 and the whole numbers have exact binary forms.
        EXPECT_EQ(reply.body.at("progress").get<double>(), step.progress) << "after " << step.report;
        EXPECT_EQ(reply.body.at("unlocked"), step.unlocked) << "after " << step.report;
    }
    // Read back through the list to show that the steps were stored and not just echoed. Index 0
    // relies on kFirstAchievement being first in console order; index 1 was never reported, so it
    // must still be locked.
    const auto list = Send("GET", "/v1/players/" + p.id + "/achievements", p.token).body.at("achievements");
    EXPECT_EQ(list[0].at("progress").get<double>(), 100);
    EXPECT_EQ(list[0].at("unlocked"), true);
    EXPECT_EQ(list[1].at("unlocked"), false);
    // Another player's achievements are their own.
    const Account q = NewPlayer();
    EXPECT_EQ(
        Send("GET", "/v1/players/" + q.id + "/achievements", q.token).body["achievements"][0]["unlocked"],
        false);
}

}  // namespace
}  // namespace pimoly::server::testing
