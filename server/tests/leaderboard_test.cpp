// Best scores only, competition ranks, ties by who got there first, and the caller's own row.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ServerFixture.h"

namespace pimoly::server::testing {
namespace {

using nlohmann::json;

// The board's rows as the database holds them, in tie order: player id and seq.
std::vector<std::pair<std::string, int64_t>> TieOrder(const std::string& database) {
    // Opening can leave a handle even when it fails, so the close further down stands outside the
    // success branch and also accepts null.
    sqlite3* db = nullptr;
    std::vector<std::pair<std::string, int64_t>> rows;
    // Read-only, because the servers under test may still have this file open: the check can
    // neither change the rows nor create a missing database.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // When the statement cannot be prepared, `stmt` stays null and the loop is skipped. The
        // caller then gets no rows, which its size assertion reports.
        sqlite3_prepare_v2(db, "SELECT player_id, seq FROM scores ORDER BY seq", -1, &stmt, nullptr);
        // The text SQLite returns lives only until the next step, so each id is copied into a
        // string before the loop moves on.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              sqlite3_column_int64(stmt, 1));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

class ServerLeaderboard : public ServerTest {
  protected:
    // Reports as the player itself: the id in the path and the token come from the same account.
    Reply Report(const Account& player, int64_t score) {
        return Send("POST", "/v1/players/" + player.id + "/leaderboards/" + kLeaderboard + "/scores",
                    player.token, json{{"score", score}});
    }
    // `query` carries its own "?", as in "?count=3"; left empty, the server's default count
    // applies. The caller matters even for the same board, since the answer's "me" row is about
    // that player.
    Reply Top(const Account& player, const std::string& query = {}) {
        return Send("GET", "/v1/players/" + player.id + "/leaderboards/" + kLeaderboard + query,
                    player.token);
    }
};

TEST_F(ServerLeaderboard, KeepsEachPlayersBestOnly) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The steps build on each other, so their order matters. The first score, -50, counts as an
    // improvement although it is below zero; -80 leaves -50 in place; 1200 reported a second time
    // is not an improvement, while 1201 is.
    const struct {
        int64_t report, best;
        bool improved;
    } kSteps[] = {
        {-50, -50, true},    {-80, -50, false},  {1200, 1200, true}, {900, 1200, false},
        {1200, 1200, false}, {1201, 1201, true}, {kMax, kMax, true}, {0, kMax, false},
    };
    const Account p = NewPlayer();
    for (const auto& step : kSteps) {
        const auto reply = Report(p, step.report);
        ASSERT_EQ(reply.status, 200) << reply.raw;
        EXPECT_EQ(reply.body.at("best").get<int64_t>(), step.best) << "after " << step.report;
        EXPECT_EQ(reply.body.at("improved"), step.improved) << "after " << step.report;
    }
    const auto top = Top(p);
    ASSERT_EQ(top.body.at("entries").size(), 1u);
    // Read as a 64-bit integer because this value has no exact double: a detour through floating
    // point would round it to 2^63. The display text below proves the same for the string form.
    EXPECT_EQ(top.body["entries"][0].at("score").get<int64_t>(), kMax);
    EXPECT_EQ(top.body["entries"][0].at("displayText"), "9223372036854775807");
}

TEST_F(ServerLeaderboard, TopOrderTiesAndOwnRowOutsideTheTop) {
    const Account a = NewPlayer("A"), b = NewPlayer("B"), c = NewPlayer("C"), d = NewPlayer("D"),
                  e = NewPlayer("E");
    // Never reports a score, so it has an account but no row on the board; the last check relies
    // on that.
    const Account idle = NewPlayer("Idle");
    // A reaches 300 before C; A reporting 300 again later does not move it behind C.
    for (const auto& [player, score] : std::vector<std::pair<Account, int64_t>>{
             {a, 300}, {b, 500}, {c, 300}, {d, -42}, {e, 500}, {a, 300}, {c, 100}}) {
        ASSERT_EQ(Report(player, score).status, 200);
    }
    // D is last of five, so a count of 3 leaves it out of the entries and its own row can only
    // come from "me".
    const auto top = Top(d, "?count=3");
    ASSERT_EQ(top.status, 200) << top.raw;
    EXPECT_EQ(top.body.at("name"), "Best distance");
    // A rank is one more than the number of players with a higher score. B and E share 1 at 500,
    // and A has two players above it, so it gets 3 and rank 2 does not occur. B stands before E
    // because it reported 500 first.
    const struct {
        int64_t rank;
        const Account& player;
        const char* name;
        int64_t score;
        const char* text;
    } kExpected[] = {{1, b, "B", 500, "500"}, {1, e, "E", 500, "500"}, {3, a, "A", 300, "300"}};
    const auto& entries = top.body.at("entries");
    // Stops the test on a wrong count, so the loop below never indexes past the end of
    // `kExpected`.
    ASSERT_EQ(entries.size(), std::size(kExpected));
    for (size_t i = 0; i < entries.size(); ++i) {
        // Compares the whole object, so a field that is added, dropped or renamed in a row fails
        // here too.
        EXPECT_EQ(entries[i], (json{{"rank", kExpected[i].rank},
                                    {"playerId", kExpected[i].player.id},
                                    {"name", kExpected[i].name},
                                    {"score", kExpected[i].score},
                                    {"displayText", kExpected[i].text}}))
            << "row " << i;
    }
    // Four players are ahead of D (500, 500, 300, 300), hence rank 5.
    EXPECT_EQ(top.body.at("me"), (json{{"rank", 5}, {"score", -42}, {"displayText", "-42"}}));

    const auto all = Top(c);
    ASSERT_EQ(all.body.at("entries").size(), 5u);  // the default count covers everyone
    // C shares rank 3 with A but stands after it, at index 3. Its later report of 100 changed
    // neither its score nor its place.
    EXPECT_EQ(all.body["entries"][3].at("playerId"), c.id);
    EXPECT_EQ(all.body["entries"][3].at("rank"), 3);
    EXPECT_EQ(all.body.at("me"), (json{{"rank", 3}, {"score", 300}, {"displayText", "300"}}));

    EXPECT_TRUE(Top(idle).body.at("me").is_null());
}

// Each thread reports rising scores for a player of its own, from t * 1000 + 1 to t * 1000 + 20.
// These ranges do not overlap, so the final board is the same however the threads interleave.
TEST_F(ServerLeaderboard, ConcurrentReportsAllLand) {
    constexpr int kThreads = 8;
    constexpr int kReports = 20;
    std::vector<Account> players;
    for (int i = 0; i < kThreads; ++i) players.push_back(NewPlayer());
    // One slot per thread, so the threads count without a lock; the main thread reads the slots
    // only after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            auto client = MakeClient(server_->port());
            const httplib::Headers auth = {{"Authorization", "Bearer " + players[t].token}};
            for (int i = 1; i <= kReports; ++i) {
                const json body = {{"score", t * 1000 + i}};
                const auto result =
                    client->Post("/v1/players/" + players[t].id + "/leaderboards/" + kLeaderboard + "/scores",
                                 auth, body.dump(), "application/json");
                if (!result || result->status != 200) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "client " << t;
    const auto top = Top(players[0], "?count=100");
    ASSERT_EQ(top.body.at("entries").size(), size_t{kThreads});
    for (int t = 0; t < kThreads; ++t) {
        // The highest thread number leads: t = 7 ends at 7020 and is row 0, t = 0 ends at 20 and
        // is row 7.
        const auto& row = top.body["entries"][kThreads - 1 - t];
        EXPECT_EQ(row.at("playerId"), players[t].id);
        EXPECT_EQ(row.at("score"), t * 1000 + kReports);
    }
}

// Two servers on one database file are two writers; equal scores still get one tie place each, in the order
// the reports were stored.
TEST_F(ServerLeaderboard, EqualScoresFromConcurrentWritersGetUniqueTieOrder) {
    // Takes the fixture's own options, so it opens the same database file as `server_`.
    Server second(options_);
    std::string error;
    ASSERT_TRUE(second.Start(&error)) << error;
    constexpr int kClients = 8;
    constexpr int kEach = 4;
    std::vector<Account> players;
    for (int i = 0; i < kClients * kEach; ++i) players.push_back(NewPlayer());
    std::vector<int> failures(kClients, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Even clients talk to the fixture's server and odd ones to the second, four on each,
            // so both write at the same time.
            auto client = MakeClient(c % 2 == 0 ? server_->port() : second.port());
            // Client c reports for players c * 4 to c * 4 + 3, client 2 for 8 to 11. No player is
            // reported twice, so each of the 32 reports adds a row.
            for (int i = c * kEach; i < (c + 1) * kEach; ++i) {
                const auto result =
                    client->Post("/v1/players/" + players[i].id + "/leaderboards/" + kLeaderboard + "/scores",
                                 {{"Authorization", "Bearer " + players[i].token}}, R"({"score": 700})",
                                 "application/json");
                if (!result || result->status != 200) ++failures[c];
            }
        });
    }
    for (auto& client : clients) client.join();
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], 0) << "client " << c;
    // Reports only after every client has been joined, so its tie place has to come after all the
    // others.
    const Account last = NewPlayer();
    ASSERT_EQ(Report(last, 700).status, 200);

    const auto order = TieOrder(options_.database);
    ASSERT_EQ(order.size(), players.size() + 1);
    std::set<int64_t> seqs;
    // A set drops duplicates, so it ends up smaller than the list if two rows carry the same seq.
    for (const auto& [player, seq] : order) seqs.insert(seq);
    EXPECT_EQ(seqs.size(), order.size()) << "two reports share a tie place";
    EXPECT_EQ(order.back().first, last.id) << "the last report is not last among equals";
    const auto top = Top(last, "?count=100");
    ASSERT_EQ(top.body.at("entries").size(), order.size());
    // With all scores equal, the seq order in the database is the only order the board can show,
    // and everyone ranks 1.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(top.body["entries"][i].at("playerId"), order[i].first) << "row " << i;
        EXPECT_EQ(top.body["entries"][i].at("rank"), 1);
    }
}

// A database written before the sequence: its seq values were max + 1, and new ties go after them.
TEST_F(ServerLeaderboard, ADatabaseFromBeforeTheSequenceKeepsItsTieOrder) {
    const Account a = NewPlayer("A"), b = NewPlayer("B"), c = NewPlayer("C");
    ASSERT_EQ(Report(a, 500).status, 200);
    ASSERT_EQ(Report(b, 500).status, 200);
    // Both are let go before the file is opened here, so the schema is changed while the fixture's
    // server is not using it.
    client_.reset();
    server_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(options_.database.c_str(), &db), SQLITE_OK);
    // Moving the stored values up by 1000 shows whether the server continues from the highest one:
    // if they were 1 and 2 they become 1001 and 1002, and a count started afresh would put C ahead
    // of A and B.
    EXPECT_EQ(sqlite3_exec(db,
                           "UPDATE scores SET seq = seq + 1000; DROP TABLE sequences;"
                           " CREATE INDEX scores_by_seq ON scores(seq);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    Restart();
    // The first report after the schema change; it must work without the dropped table having been
    // put back by the test.
    ASSERT_EQ(Report(c, 500).status, 200);
    const auto top = Top(c);
    ASSERT_EQ(top.body.at("entries").size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(top.body["entries"][i].at("playerId"), (std::vector<Account>{a, b, c})[i].id)
            << "row " << i;
}

}  // namespace
}  // namespace pimoly::server::testing
