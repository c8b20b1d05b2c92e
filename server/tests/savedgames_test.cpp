// Saved games: round trips, and conflicts settled by the longer played time.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ServerFixture.h"

namespace pimoly::server::testing {
namespace {

using nlohmann::json;

// Drives the saved-game endpoints over HTTP as the devices of one player, and checks which copy
// wins when two of them commit. Each PUT names the version the device started from and the time
// played; the reply says how the commit was settled, and a GET afterwards shows what was really
// kept. SetUp makes a player for every test, so slot names may repeat between tests. The table
// tests replay short histories step by step. The last test races threads, each with its own
// client, and checks only what holds for any order of arrival.
class ServerSavedGames : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        player_ = NewPlayer();
    }
    // The name goes into the URL as it is, so it must need no escaping.
    std::string Path(const std::string& name = "slot") const {
        return "/v1/players/" + player_.id + "/savedgames/" + name;
    }
    // A base of 0 means the device knows no earlier copy. The data is base64 text and is sent
    // unchanged. The status is not checked here, so each caller has to look at it before reading
    // the body.
    Reply Put(int64_t base, int64_t played, const std::string& data, const std::string& description = "",
              const std::string& name = "slot") {
        return Send("PUT", Path(name), player_.token,
                    json{{"baseVersion", base},
                         {"playedTimeMillis", played},
                         {"description", description},
                         {"data", data}});
    }
    Account player_;
};

// A commit whose base equals the stored version is taken whatever its played time. With any other
// base the longer played time wins, and a tie leaves the stored copy. So after 5000 and 6000, base
// 1 with 9000 replaces, while base 1 with 6000 does not.
TEST_F(ServerSavedGames, ConflictsKeepTheLongerPlayedTime) {
    struct Commit {
        int64_t base, played;
        const char* data;
    };
    const struct {
        const char* what;
        std::vector<Commit> before;
        Commit last;
        // "committed" means the base matched, "incoming" that the request won a conflict, "stored"
        // that it lost one.
        const char* resolved;
        // These describe the copy that is kept. Two earlier commits make version 2; winning a
        // conflict raises it to 3, losing one leaves it at 2.
        int64_t version, played;
        const char* data;
    } kCases[] = {
        {"creating", {}, {0, 500, "AQ=="}, "committed", 1, 500, "AQ=="},
        {"fresh base commits even when shorter",
         {{0, 5000, "AQ=="}},
         {1, 1000, "Ag=="},
         "committed",
         2,
         1000,
         "Ag=="},
        {"stale base, longer, replaces",
         {{0, 5000, "AQ=="}, {1, 6000, "Ag=="}},
         {1, 9000, "Aw=="},
         "incoming",
         3,
         9000,
         "Aw=="},
        {"stale base, shorter, keeps stored",
         {{0, 5000, "AQ=="}, {1, 6000, "Ag=="}},
         {1, 3000, "Aw=="},
         "stored",
         2,
         6000,
         "Ag=="},
        {"stale base, equal, keeps stored",
         {{0, 5000, "AQ=="}, {1, 6000, "Ag=="}},
         {1, 6000, "Aw=="},
         "stored",
         2,
         6000,
         "Ag=="},
        {"creating over someone else's, longer",
         {{0, 5000, "AQ=="}},
         {0, 7000, "Aw=="},
         "incoming",
         2,
         7000,
         "Aw=="},
        {"creating over someone else's, shorter",
         {{0, 5000, "AQ=="}},
         {0, 10, "Aw=="},
         "stored",
         1,
         5000,
         "AQ=="},
        {"base ahead of the stored version",
         {{0, 5000, "AQ=="}},
         {7, 4000, "Aw=="},
         "stored",
         1,
         5000,
         "AQ=="},
        {"base for a copy the server does not have", {}, {3, 10, "Aw=="}, "incoming", 1, 10, "Aw=="},
    };
    int slot = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // A name of its own: a deleted one's versions go on where they stopped.
        const std::string name = "slot" + std::to_string(++slot);
        // A lost conflict also answers 200, so the status alone does not prove that these commits
        // were taken; the version expected after the last one does.
        for (const auto& commit : c.before)
            ASSERT_EQ(Put(commit.base, commit.played, commit.data, "", name).status, 200);
        // The description "last" differs from the empty one used before. Comparing it in the reply
        // and in the GET below shows that both speak of the same copy, also when the request lost.
        const auto reply = Put(c.last.base, c.last.played, c.last.data, "last", name);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body.at("resolved"), c.resolved);
        EXPECT_EQ(reply.body.at("version"), c.version);
        EXPECT_EQ(reply.body.at("playedTimeMillis"), c.played);
        EXPECT_EQ(reply.body.at("name"), name);
        // The reply carries no data, even when the stored copy won; a device gets that copy with a
        // GET.
        EXPECT_FALSE(reply.body.contains("data"));

        const auto stored = Send("GET", Path(name), player_.token);
        ASSERT_EQ(stored.status, 200);
        EXPECT_EQ(stored.body.at("version"), c.version);
        EXPECT_EQ(stored.body.at("playedTimeMillis"), c.played);
        EXPECT_EQ(stored.body.at("data"), c.data);
        EXPECT_EQ(stored.body.at("description"), reply.body.at("description"));
        EXPECT_EQ(stored.body.at("modified"), reply.body.at("modified"));
    }
}

// A device that opened the copy deleted since must not see its base match the new copy's version.
TEST_F(ServerSavedGames, VersionsGoOnAcrossADelete) {
    // After the delete the next copy is version 4, not 1. If counting began again, base 1 would
    // match the new copy and 10 would overwrite 50; as it is, the bases differ and the longer 50
    // stays. The last step finds no copy at all, so its 5 is taken as version 5.
    const struct {
        const char* what;
        int64_t base;  // -1: delete
        int64_t played;
        const char* resolved;
        int64_t version;  // the stored copy's after the step
        int64_t storedPlayed;
    } kSteps[] = {
        {"make", 0, 100, "committed", 1, 100},
        {"commit", 1, 200, "committed", 2, 200},
        {"commit", 2, 300, "committed", 3, 300},
        {"delete", -1, 0, "", 0, 0},
        {"make again", 0, 50, "committed", 4, 50},
        {"stale commit based on the first copy", 1, 10, "stored", 4, 50},
        {"delete", -1, 0, "", 0, 0},
        {"commit based on the copy deleted since", 4, 5, "incoming", 5, 5},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.what);
        // Delete rows leave the loop here, so their expected values are placeholders that nothing
        // compares.
        if (step.base < 0) {
            ASSERT_EQ(Send("DELETE", Path(), player_.token).status, 204);
            continue;
        }
        const auto reply = Put(step.base, step.played, "AQ==");
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body.at("resolved"), step.resolved);
        EXPECT_EQ(reply.body.at("version"), step.version);
        const auto stored = Send("GET", Path(), player_.token);
        EXPECT_EQ(stored.body.at("version"), step.version);
        EXPECT_EQ(stored.body.at("playedTimeMillis"), step.storedPlayed);
    }
}

TEST_F(ServerSavedGames, RoundTripAndDelete) {
    // Bytes that text handling would break: NUL, high bytes, and lengths needing one and two pad characters.
    for (const char* data : {"", "AA==", "AP8=", "AAD/gH8=", "3q2+7wABAgM="}) {
        // The first pass finds nothing to delete, and the status is ignored for that reason. Later
        // passes need it: base 0 over an existing copy is a conflict, and the equal 42 would keep
        // the previous data.
        Send("DELETE", Path(), player_.token);
        ASSERT_EQ(Put(0, 42, data, "Tamo ran 120 m").status, 200);
        const auto got = Send("GET", Path(), player_.token);
        ASSERT_EQ(got.status, 200);
        EXPECT_EQ(got.body.at("data"), data);
        EXPECT_EQ(got.body.at("description"), "Tamo ran 120 m");
        EXPECT_EQ(got.body.at("playedTimeMillis"), 42);
        EXPECT_TRUE(std::regex_match(got.body.at("modified").get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3})?Z)")))
            << got.body.at("modified");
    }
    // The same slot name under another player must not find this player's copy.
    const Account other = NewPlayer();
    EXPECT_EQ(Send("GET", "/v1/players/" + other.id + "/savedgames/slot", other.token).status, 404);
    EXPECT_EQ(Send("GET", Path("other-slot"), player_.token).status, 404);

    const auto deleted = Send("DELETE", Path(), player_.token);
    EXPECT_EQ(deleted.status, 204);
    EXPECT_TRUE(deleted.raw.empty());
    EXPECT_EQ(Send("GET", Path(), player_.token).status, 404);
    EXPECT_EQ(Send("DELETE", Path(), player_.token).status, 404);
}

TEST_F(ServerSavedGames, SimultaneousCreatesCommitOnce) {
    constexpr int kDevices = 8;
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed. A failed request leaves an empty string, which makes the counts below fall short.
    std::vector<std::string> resolved(kDevices);
    std::vector<std::thread> devices;
    for (int d = 0; d < kDevices; ++d) {
        devices.emplace_back([&, d] {
            auto client = MakeClient(server_->port());
            const json body = {
                {"baseVersion", 0}, {"playedTimeMillis", 1000 + d}, {"description", ""}, {"data", ""}};
            const auto result = client->Put(Path(), {{"Authorization", "Bearer " + player_.token}},
                                            body.dump(), "application/json");
            if (result && result->status == 200) resolved[d] = json::parse(result->body).at("resolved");
        });
    }
    // The results may be read only after every thread has ended.
    for (auto& device : devices) device.join();
    const std::multiset<std::string> outcomes(resolved.begin(), resolved.end());
    EXPECT_EQ(outcomes.count("committed"), 1u);
    EXPECT_EQ(outcomes.count("incoming") + outcomes.count("stored"), size_t{kDevices - 1});
    const auto stored = Send("GET", Path(), player_.token);
    // The played times run from 1000 to 1007, so 1007 ends up stored in whatever order the
    // requests arrive.
    EXPECT_EQ(stored.body.at("playedTimeMillis"), 1000 + kDevices - 1);
    // Each won conflict adds one version to the first commit. Arriving in rising order gives seven
    // wins and version 8; if 1007 comes first there are none and the version stays 1.
    EXPECT_EQ(stored.body.at("version"), 1 + static_cast<int64_t>(outcomes.count("incoming")));
}

}  // namespace
}  // namespace pimoly::server::testing
