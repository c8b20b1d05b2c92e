#include "Store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace pimoly::server {
namespace {

// Runs at every Open, so each statement must do no harm on a database that already has its table
// or index. An existing table is left as it is: a column added here would not reach an older file.
// The scores_by_rank index has the order TopScores asks for. If the highest stored seq is 41, the
// new counter starts at 41 and the next score draws 42.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS achievements(
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  achievement_id TEXT NOT NULL,
  progress REAL NOT NULL,
  unlocked INTEGER NOT NULL,
  PRIMARY KEY(player_id, achievement_id));
CREATE TABLE IF NOT EXISTS scores(
  leaderboard_id TEXT NOT NULL,
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(leaderboard_id, player_id));
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(leaderboard_id, score DESC, seq);
DROP INDEX IF EXISTS scores_by_seq;
-- Counters drawn inside the transaction that uses the value, so no two writers get the same one; a
-- database from before this table starts its scores counter above the seq values it holds.
CREATE TABLE IF NOT EXISTS sequences(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT OR IGNORE INTO sequences(name, value) SELECT 'scores', coalesce(max(seq), 0) FROM scores;
CREATE TABLE IF NOT EXISTS saved_games(
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  played_ms INTEGER NOT NULL,
  description TEXT NOT NULL,
  data BLOB NOT NULL,
  modified TEXT NOT NULL,
  PRIMARY KEY(player_id, name));
-- The last version of a deleted saved game: a new one of that name goes on above it, so a commit based
-- on the old copy can never match the new one's version.
CREATE TABLE IF NOT EXISTS deleted_saved_games(
  player_id TEXT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  PRIMARY KEY(player_id, name));
)sql";

// Tokens' hashes and saved games are no business of other local users. SQLite makes the -wal and -shm
// files with the database file's mode, so the file is made 0600 before SQLite opens it (the umask is
// the whole process's, and other threads may be making files); files left from an earlier run are
// narrowed the same way.
bool MakePrivate(const std::string& path, std::string* error) {
    // The empty suffix is the database itself and comes first; the other two are the files SQLite
    // puts beside it.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        const bool database = *suffix == '\0';
        // Only the database is created. A side file that is a symbolic link is refused, while the
        // database path itself may be one. The 0600 applies only to a file made by this call.
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | (database ? O_CREAT : O_NOFOLLOW), 0600);
        if (fd < 0) {
            // A side file that is not there needs no narrowing.
            if (!database && errno == ENOENT) continue;
            if (error) *error = "cannot open database " + file + ": " + std::strerror(errno);
            return false;
        }
        struct stat st {};
        // 077 covers the group and other bits. A file with 0644 has some of them set and becomes
        // 0600, while one that is already private is not touched. Working on the descriptor keeps
        // the check and the change on the same file.
        const bool ok =
            fstat(fd, &st) == 0 && ((st.st_mode & 077) == 0 || fchmod(fd, st.st_mode & 0700) == 0);
        // Saved now, because close may overwrite errno.
        const int reason = errno;
        ::close(fd);
        if (!ok) {
            if (error) *error = "cannot make database " + file + " private: " + std::strerror(reason);
            return false;
        }
    }
    return true;
}

}  // namespace

// One use of a cached statement: binds, steps, and leaves it reset for the next caller.
class Store::Query {
  public:
    // Uses of the same SQL text share one statement, so two Query objects with the same text must
    // not live at the same time: the first to end would reset the other. The caller must hold
    // `mutex_`.
    Query(Store& store, std::string_view sql) : db_(store.db_), stmt_(store.Prepared(sql)) {}
    ~Query() {
        // A statement left unreset could keep its read or write open and stand in the way of a
        // later COMMIT. Clearing the bindings also frees the copied values, such as a whole saved
        // game.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters count from 1, result columns from 0. A plain int fits this overload and the
    // double one equally well and does not compile, so callers cast it to int64_t.
    Query& Bind(int index, int64_t value) { return Check(sqlite3_bind_int64(stmt_, index, value)); }
    Query& Bind(int index, double value) { return Check(sqlite3_bind_double(stmt_, index, value)); }
    Query& Bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before
        // the step. The length is passed along, so no terminating zero is needed.
        return Check(
            sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    }
    Query& BindBlob(int index, std::string_view bytes) {
        // A null pointer would be bound as NULL, which the NOT NULL data column refuses. A
        // std::string's pointer is never null, so an empty saved game is stored as an empty blob.
        return Check(
            sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    }

    // True for a row, false when done.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Also reached when another process holds the lock for longer than the busy timeout.
        throw StoreError(sqlite3_errmsg(db_));
    }
    // The raw result, for callers that treat a constraint as an answer.
    int StepCode() { return sqlite3_step(stmt_); }

    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::string Text(int column) const {
        // The text is fetched before its length, because fetching may convert the value and change
        // its size. SQLite owns the memory and reuses it at the next step, hence the copy.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    std::string Blob(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        // SQLite returns null for an empty blob as well as for NULL; both become an empty string.
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                     : std::string();
    }

  private:
    Query& Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(sqlite3_errmsg(db_));
        return *this;
    }

    // Both are borrowed: the Store closes the connection and finalizes the statement.
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// BEGIN IMMEDIATE so another process on the same file waits for the write lock up front.
class Store::Transaction {
  public:
    // SQLite does not nest transactions, so a method holding one must not start another. The
    // temporary Query is reset at the end of this line.
    explicit Transaction(Store& store) : store_(store) { Query(store_, "BEGIN IMMEDIATE").Step(); }
    // Runs on early returns and exceptions alike, so leaving without Commit undoes the writes. A
    // destructor must not let an exception out, hence the catch.
    ~Transaction() {
        if (!done_) {
            try {
                Query(store_, "ROLLBACK").Step();
            } catch (const StoreError&) {
                // Nothing better to do; the connection rolls back on its own when the statement failed.
            }
        }
    }
    void Commit() {
        Query(store_, "COMMIT").Step();
        // Set only after COMMIT has succeeded; when it throws, the destructor still rolls back.
        done_ = true;
    }

  private:
    Store& store_;
    bool done_ = false;
};

// An empty path gives a database in memory that is gone once the Store is destroyed.
std::unique_ptr<Store> Store::Open(const std::string& path, std::string* error) {
    if (!path.empty() && !MakePrivate(path, error)) return nullptr;
    sqlite3* db = nullptr;
    const std::string target = path.empty() ? ":memory:" : path;
    const int rc = sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = "cannot open database " + target + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open usually still hands back a connection, which carries the message and has
        // to be closed. Closing null does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // The Store now owns the connection, so the return in the catch below closes it.
    std::unique_ptr<Store> store(new Store(db));
    try {
        sqlite3_busy_timeout(db, 5000);
        // SQLite leaves foreign keys off on a new connection by default, so the REFERENCES and ON
        // DELETE CASCADE rules depend on this line at every open.
        store->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        store->Exec(kSchema);
    } catch (const StoreError& e) {
        if (error) *error = "cannot use database " + target + ": " + e.what();
        return nullptr;
    }
    return store;
}

Store::Store(sqlite3* db) : db_(db) {}

Store::~Store() {
    // Must precede the close: sqlite3_close refuses a connection that still has statements.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Statements are keyed by their literal, prepared once and kept for the connection's life.
sqlite3_stmt* Store::Prepared(std::string_view sql) {
    // Values go in through parameters and not through the text, so the cache grows no larger than
    // the number of distinct statements in the code.
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves `stmt` null, so throwing leaks nothing and caches nothing.
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        throw StoreError(sqlite3_errmsg(db_));
    statements_.emplace(sql, stmt);
    return stmt;
}

// Runs a fixed script statement by statement (schema and pragmas; nothing in it comes from a request).
void Store::Exec(std::string_view script) {
    const char* next = script.data();
    const char* end = script.data() + script.size();
    while (next < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // Compiles only the first statement and points `tail` at the rest.
        if (sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &stmt, &tail) != SQLITE_OK)
            throw StoreError(sqlite3_errmsg(db_));
        // Has to happen before the `continue`, or trailing whitespace would be compiled again and
        // again without end.
        next = tail;
        if (!stmt) continue;  // whitespace after the last statement
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        // Finalized before the check, so a failing statement does not stay open when the exception
        // leaves.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(db_));
    }
}

bool Store::CreatePlayer(const Player& player, const std::string& tokenHash, const std::string& createdAt) {
    std::lock_guard lock(mutex_);
    Query query(*this, "INSERT INTO players(id, name, token_hash, created_at) VALUES(?1, ?2, ?3, ?4)");
    query.Bind(1, player.id).Bind(2, player.name).Bind(3, tokenHash).Bind(4, createdAt);
    const int rc = query.StepCode();
    if (rc == SQLITE_DONE) return true;
    // The low byte is the primary code, whether or not extended codes are on: a UNIQUE violation
    // is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. The answer false thus means that the id
    // or the token hash is already taken.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    throw StoreError(sqlite3_errmsg(db_));
}

std::optional<std::string> Store::PlayerIdForToken(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    Query query(*this, "SELECT id FROM players WHERE token_hash = ?1");
    query.Bind(1, tokenHash);
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

std::optional<Store::Player> Store::FindPlayer(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    Query query(*this, "SELECT id, name FROM players WHERE id = ?1");
    query.Bind(1, playerId);
    if (!query.Step()) return std::nullopt;
    return Player{query.Text(0), query.Text(1)};
}

// An unknown player gives an empty map, the same as one without any progress.
std::map<std::string, Store::Achievement> Store::Achievements(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    Query query(*this, "SELECT achievement_id, progress, unlocked FROM achievements WHERE player_id = ?1");
    query.Bind(1, playerId);
    std::map<std::string, Achievement> result;
    while (query.Step()) result[query.Text(0)] = Achievement{query.Real(1), query.Int(2) != 0};
    return result;
}

Store::Achievement Store::ReportAchievement(const std::string& playerId, const std::string& achievementId,
                                            double progress) {
    std::lock_guard lock(mutex_);
    // Progress only rises and an unlock stays. With 60 stored, a report of 40 returns 60; a report
    // of 100 unlocks, and a later 20 still returns 100 and unlocked. One statement does it all, so
    // no Transaction is needed.
    Query query(*this,
                "INSERT INTO achievements(player_id, achievement_id, progress, unlocked) VALUES(?1, ?2, ?3, "
                "?3 >= 100)"
                " ON CONFLICT(player_id, achievement_id) DO UPDATE SET"
                " progress = max(progress, excluded.progress), unlocked = unlocked OR excluded.unlocked"
                " RETURNING progress, unlocked");
    query.Bind(1, playerId).Bind(2, achievementId).Bind(3, progress);
    if (!query.Step()) throw StoreError("achievement upsert returned no row");
    Achievement result{query.Real(0), query.Int(1) != 0};
    // Runs the statement to its end, where the write is completed, so that a failure there throws
    // and is not lost.
    while (query.Step()) {
    }
    return result;
}

Store::ScoreReport Store::ReportScore(const std::string& leaderboardId, const std::string& playerId,
                                      int64_t score) {
    std::lock_guard lock(mutex_);
    // Taken before the first read, so no other process can change the best score between the
    // comparison and the write.
    Transaction transaction(*this);
    {
        Query best(*this, "SELECT score FROM scores WHERE leaderboard_id = ?1 AND player_id = ?2");
        best.Bind(1, leaderboardId).Bind(2, playerId);
        // Not better: nothing is written, and the transaction rolls back.
        if (best.Step() && best.Int(0) >= score) return ScoreReport{best.Int(0), false};
    }
    // seq orders equal scores by who reached them first; it only moves when the best does.
    int64_t seq = 0;
    {
        // Raises the counter and reads it in one statement: 41 becomes 42, and 42 is this score's
        // seq. If a later step fails, the rollback takes the counter back as well.
        Query next(*this, "UPDATE sequences SET value = value + 1 WHERE name = 'scores' RETURNING value");
        if (!next.Step()) throw StoreError("the scores sequence is missing");
        seq = next.Int(0);
        // COMMIT fails while a write is unfinished, so the statement is run to its end and its
        // Query closed before then.
        while (next.Step()) {
        }
    }
    {
        // Overwrites without comparing: by now there is either no row for this player or one with
        // a lower score.
        Query query(*this,
                    "INSERT INTO scores(leaderboard_id, player_id, score, seq) VALUES(?1, ?2, ?3, ?4)"
                    " ON CONFLICT(leaderboard_id, player_id) DO UPDATE SET score = excluded.score,"
                    " seq = excluded.seq");
        query.Bind(1, leaderboardId).Bind(2, playerId).Bind(3, score).Bind(4, seq);
        query.Step();
    }
    transaction.Commit();
    return ScoreReport{score, true};
}

// The join supplies the names. A count of 0 gives an empty list, and SQLite takes a negative LIMIT
// as no limit.
std::vector<Store::Ranked> Store::TopScores(const std::string& leaderboardId, int count) {
    std::lock_guard lock(mutex_);
    Query query(*this,
                "SELECT s.player_id, p.name, s.score FROM scores s JOIN players p ON p.id = s.player_id"
                " WHERE s.leaderboard_id = ?1 ORDER BY s.score DESC, s.seq ASC LIMIT ?2");
    query.Bind(1, leaderboardId).Bind(2, static_cast<int64_t>(count));
    std::vector<Ranked> rows;
    while (query.Step()) {
        // Starts from the position in the list, which the next step corrects for ties: scores 90,
        // 80, 80, 70 get ranks 1, 2, 2, 4.
        Ranked row{static_cast<int64_t>(rows.size()) + 1, query.Text(0), query.Text(1), query.Int(2)};
        // Competition ranking: equal scores share the rank of the first of them.
        if (!rows.empty() && rows.back().score == row.score) row.rank = rows.back().rank;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Store::Ranked> Store::PlayerScore(const std::string& leaderboardId,
                                                const std::string& playerId) {
    std::lock_guard lock(mutex_);
    Query own(*this,
              "SELECT p.name, s.score FROM scores s JOIN players p ON p.id = s.player_id"
              " WHERE s.leaderboard_id = ?1 AND s.player_id = ?2");
    own.Bind(1, leaderboardId).Bind(2, playerId);
    if (!own.Step()) return std::nullopt;
    Ranked row{0, playerId, own.Text(0), own.Int(1)};
    // One more than the number of strictly higher scores gives the same ranks as TopScores: among
    // 90, 80, 80, 70, an 80 has one above it and is second, and the 70 has three and is fourth.
    Query above(*this, "SELECT count(*) FROM scores WHERE leaderboard_id = ?1 AND score > ?2");
    above.Bind(1, leaderboardId).Bind(2, row.score);
    above.Step();
    row.rank = above.Int(0) + 1;
    return row;
}

std::optional<Store::SavedGame> Store::LoadSavedGame(const std::string& playerId, const std::string& name) {
    std::lock_guard lock(mutex_);
    Query query(*this,
                "SELECT version, played_ms, description, data, modified FROM saved_games"
                " WHERE player_id = ?1 AND name = ?2");
    query.Bind(1, playerId).Bind(2, name);
    if (!query.Step()) return std::nullopt;
    // Filled by position, so the order of the selected columns and that of SavedGame's fields must
    // change together.
    return SavedGame{name, query.Int(0), query.Int(1), query.Text(2), query.Blob(3), query.Text(4)};
}

// The client sends the version its copy was based on, 0 standing for no stored game. With version
// 5 stored, base 5 is committed as version 6. Base 4 is a conflict, which the longer played time
// wins: 9000 ms against a stored 8000 is written as version 6, while 8000 or less leaves the
// stored game as it is.
Store::Commit Store::CommitSavedGame(const std::string& playerId, const SavedGame& incoming,
                                     int64_t baseVersion) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    std::optional<SavedGame> stored;
    {
        // The data column is left out, because the answer describes a saved game without its
        // contents.
        Query query(*this,
                    "SELECT version, played_ms, description, modified FROM saved_games"
                    " WHERE player_id = ?1 AND name = ?2");
        query.Bind(1, playerId).Bind(2, incoming.name);
        if (query.Step())
            stored = SavedGame{incoming.name, query.Int(0), query.Int(1), query.Text(2), {}, query.Text(3)};
    }
    // Two numbers with different uses: storedVersion is compared with the client's base,
    // lastVersion is what the new version counts on from. After a delete at version 7 they are 0
    // and 7, so a commit with base 0 is accepted and becomes version 8.
    const int64_t storedVersion = stored ? stored->version : 0;
    int64_t lastVersion = storedVersion;
    if (!stored) {
        Query deleted(*this, "SELECT version FROM deleted_saved_games WHERE player_id = ?1 AND name = ?2");
        deleted.Bind(1, playerId).Bind(2, incoming.name);
        if (deleted.Step()) lastVersion = deleted.Int(0);
    }
    Commit result;
    if (baseVersion == storedVersion) {
        // The `!stored` test also guards the dereference after it. Reaching the last branch
        // therefore means that a stored game exists.
        result.resolved = Resolution::Committed;
    } else if (!stored || incoming.playedTimeMillis > stored->playedTimeMillis) {
        result.resolved = Resolution::Incoming;
    } else {
        result.resolved = Resolution::Stored;
        result.stored = *stored;
        // Nothing was written; this only ends the transaction.
        transaction.Commit();
        return result;
    }
    result.stored = incoming;
    // Only the answer loses its data; the insert below binds the incoming copy.
    result.stored.data.clear();
    result.stored.version = lastVersion + 1;
    {
        Query query(
            *this,
            "INSERT INTO saved_games(player_id, name, version, played_ms, description, data, modified)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(player_id, name) DO UPDATE SET"
            " version = excluded.version, played_ms = excluded.played_ms,"
            " description = excluded.description, data = excluded.data, modified = excluded.modified");
        query.Bind(1, playerId)
            .Bind(2, incoming.name)
            .Bind(3, result.stored.version)
            .Bind(4, incoming.playedTimeMillis)
            .Bind(5, incoming.description)
            .BindBlob(6, incoming.data)
            .Bind(7, incoming.modified);
        query.Step();
    }
    transaction.Commit();
    return result;
}

bool Store::DeleteSavedGame(const std::string& playerId, const std::string& name) {
    std::lock_guard lock(mutex_);
    Transaction transaction(*this);
    {
        // Has to run before the DELETE, which removes the row holding the version. A game that
        // does not exist selects no row and leaves an earlier record alone. The record also stays
        // when the name is used again, and CommitSavedGame looks at it only while no game is
        // stored.
        Query keep(*this,
                   "INSERT INTO deleted_saved_games(player_id, name, version)"
                   " SELECT player_id, name, version FROM saved_games WHERE player_id = ?1 AND name = ?2"
                   " ON CONFLICT(player_id, name) DO UPDATE SET version = max(version, excluded.version)");
        keep.Bind(1, playerId).Bind(2, name);
        keep.Step();
    }
    bool deleted = false;
    {
        Query query(*this, "DELETE FROM saved_games WHERE player_id = ?1 AND name = ?2");
        query.Bind(1, playerId).Bind(2, name);
        query.Step();
        // Counts the rows of the latest write on the connection, so it is read right after the
        // DELETE and under the lock. It is 0 when there was no such game.
        deleted = sqlite3_changes(db_) > 0;
    }
    transaction.Commit();
    return deleted;
}

}  // namespace pimoly::server
