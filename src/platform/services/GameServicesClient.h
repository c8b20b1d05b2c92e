#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The platform's game services: the signed-in player, achievements, leaderboards and saved games. Every
// answer arrives through its callback on the main thread, possibly within the call itself.
class GameServicesClient {
  public:
    virtual ~GameServicesClient() = default;

    // An opened saved game; only the client that opened it knows what is inside.
    struct SavedGame {
        virtual ~SavedGame() = default;
    };
    using SavedGameHandle = std::shared_ptr<SavedGame>;

    // A leaderboard entry: the score as the service displays it, and whether it is the signed-in player's.
    struct ScoreEntry {
        std::string displayText;
        bool mine = false;
    };

    // What the client's own dialog and screens say, and how its leaderboard screen writes a score. The
    // client carries no texts of its own: the game gives them, in the language it reads.
    struct Presentation {
        std::string language;  // EN, KO, JA, CHT or CHS: the names the service keeps (achievements)
        std::string signInTitle;
        std::string signInMessage;
        std::string signIn;
        std::string notNow;
        std::string achievements;
        std::string leaderboard;  // the leaderboard screen's title; the service's own name when empty
        std::string you;
        std::string unreachable;
        std::string noScores;
        // A score as the game shows it elsewhere; without one, the service's display text.
        std::function<std::string(int64_t score)> scoreText;
    };
    virtual void SetPresentation(Presentation) {}

    virtual bool IsAuthenticated() const = 0;
    // Signs the player in. With mayAsk the client may ask the player first (a dialog of its own); without,
    // it signs in only silently, with what it kept from an earlier sign-in. One that may ask keeps that
    // right when it joins a silent sign-in under way.
    virtual void Authenticate(bool mayAsk,
                              std::function<void(bool success, const std::string& error)> done) = 0;
    virtual void SignOut() = 0;

    // Progress reported while signed out is kept and reported at the next sign-in, as a phone's services
    // keep progress made offline.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                std::function<void(bool success)> done) = 0;
    // The top rowCount public all-time scores, best first.
    virtual void LoadTopScores(const std::string& leaderboardId, int32_t rowCount,
                               std::function<void(bool valid, const std::vector<ScoreEntry>& top)> done) = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                             std::function<void(bool success)> done) = 0;
    // The client's own screens, drawn over the game until the player closes them.
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;
    // The client screen now shown ("achievements", "leaderboard"), or empty.
    virtual std::string ShownScreen() const { return {}; }

    // Opens a saved game, resolving a conflict by keeping the version with the longest played time.
    virtual void OpenSavedGame(const std::string& name,
                               std::function<void(bool success, SavedGameHandle game)> done) = 0;
    virtual void ReadSavedGame(const SavedGameHandle& game,
                               std::function<void(bool success, const std::vector<uint8_t>& bytes)> done) = 0;
    virtual void CommitSavedGame(const SavedGameHandle& game, int64_t playedTimeMilliseconds,
                                 const std::string& description, const std::vector<uint8_t>& bytes,
                                 std::function<void(bool success)> done) = 0;
    virtual void DeleteSavedGame(const SavedGameHandle& game) = 0;
};

}  // namespace engine
