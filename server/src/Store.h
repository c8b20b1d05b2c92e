#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pimoly::server {

// A failure of the database itself, never of a request's content.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Players, achievements, scores and saved games in one SQLite file (WAL). One connection behind a mutex:
// requests arrive from the server's thread pool and each call is short.
class Store {
  public:
    struct Player {
        std::string id;
        std::string name;
    };
    struct Achievement {
        double progress = 0;
        bool unlocked = false;
    };
    struct ScoreReport {
        int64_t best = 0;
        bool improved = false;
    };
    struct Ranked {
        int64_t rank = 0;
        std::string playerId;
        std::string name;
        int64_t score = 0;
    };
    struct SavedGame {
        std::string name;
        int64_t version = 0;
        int64_t playedTimeMillis = 0;
        std::string description;
        std::string data;  // raw bytes
        std::string modified;
    };
    enum class Resolution { Committed, Incoming, Stored };
    struct Commit {
        Resolution resolved = Resolution::Committed;
        SavedGame stored;  // without data
    };

    // Empty path: in memory.
    static std::unique_ptr<Store> Open(const std::string& path, std::string* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // False when the id or the token hash is taken.
    bool CreatePlayer(const Player& player, const std::string& tokenHash, const std::string& createdAt);
    std::optional<std::string> PlayerIdForToken(const std::string& tokenHash);
    std::optional<Player> FindPlayer(const std::string& playerId);

    std::map<std::string, Achievement> Achievements(const std::string& playerId);
    // Progress only grows; an unlocked achievement stays unlocked.
    Achievement ReportAchievement(const std::string& playerId, const std::string& achievementId,
                                  double progress);

    // Keeps the player's best only; ties in score rank by who reached it first.
    ScoreReport ReportScore(const std::string& leaderboardId, const std::string& playerId, int64_t score);
    std::vector<Ranked> TopScores(const std::string& leaderboardId, int count);
    std::optional<Ranked> PlayerScore(const std::string& leaderboardId, const std::string& playerId);

    std::optional<SavedGame> LoadSavedGame(const std::string& playerId, const std::string& name);
    // A base version other than the stored one is a conflict: the longer played time wins, the stored copy
    // on a tie.
    Commit CommitSavedGame(const std::string& playerId, const SavedGame& incoming, int64_t baseVersion);
    // Keeps the version the saved game reached: one made again under that name goes on above it.
    bool DeleteSavedGame(const std::string& playerId, const std::string& name);

  private:
    class Query;
    class Transaction;
    explicit Store(sqlite3* db);
    sqlite3_stmt* Prepared(std::string_view sql);
    void Exec(std::string_view script);

    std::mutex mutex_;
    sqlite3* db_;
    std::unordered_map<std::string_view, sqlite3_stmt*> statements_;
};

}  // namespace pimoly::server
