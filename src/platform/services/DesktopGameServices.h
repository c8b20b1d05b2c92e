#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GameServicesClient.h"

namespace engine {

class Device;
class HttpClient;
class Input;
class GameServicesScreens;
struct HttpResponse;

// The game services of a desktop build, over the local backend's HTTPS API (/v1): a desktop player made on
// the first sign-in, whose bearer token is kept in the data folder; achievements, leaderboards and saved
// games; and the client's own achievements and leaderboard screens. Every answer comes back through the
// HTTP client's frame poll, so nothing waits inside a frame; an unreachable server fails each call.
// Achievement progress reported while signed out is kept beside the token and reported at the next
// sign-in, before the sign-in's callers hear of it.
class DesktopGameServices : public GameServicesClient {
  public:
    struct Settings {
        std::string apiUrl;       // "https://host:port/v1"
        std::string accountFile;  // where the player's token is kept
        std::string language;     // EN, KO, JA, CHT or CHS: the achievement names, until the game says
    };

    DesktopGameServices(HttpClient& http, Device& device, Settings settings);
    ~DesktopGameServices() override;

    void SetPresentation(Presentation presentation) override;
    bool IsAuthenticated() const override { return signedIn_; }
    void Authenticate(bool mayAsk, std::function<void(bool success, const std::string& error)> done) override;
    void SignOut() override;

    void ReportProgress(const std::string& achievementId, double progress,
                        std::function<void(bool success)> done) override;
    void LoadTopScores(const std::string& leaderboardId, int32_t rowCount,
                       std::function<void(bool valid, const std::vector<ScoreEntry>& top)> done) override;
    void ReportScore(int64_t score, const std::string& leaderboardId,
                     std::function<void(bool success)> done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI(const std::string& leaderboardId) override;
    std::string ShownScreen() const override;

    void OpenSavedGame(const std::string& name,
                       std::function<void(bool success, SavedGameHandle game)> done) override;
    void ReadSavedGame(const SavedGameHandle& game,
                       std::function<void(bool success, const std::vector<uint8_t>& bytes)> done) override;
    void CommitSavedGame(const SavedGameHandle& game, int64_t playedTimeMilliseconds,
                         const std::string& description, const std::vector<uint8_t>& bytes,
                         std::function<void(bool success)> done) override;
    void DeleteSavedGame(const SavedGameHandle& game) override;

    // The device back key closes an open screen before the game sees the key (as a phone's own screens
    // take it); called by the frame loop before the frame.
    void HandleBackKey(Input& input);

  private:
    struct Account {
        std::string playerId;
        std::string token;
    };
    using Answer = std::function<void(const HttpResponse&)>;

    void Call(const std::string& method, const std::string& path, std::string body, Answer done);
    void SignedIn();
    void FinishSignIn(bool success, const std::string& error);
    void AskToSignIn();
    void CreatePlayer();
    std::optional<Account> LoadAccount() const;
    void KeepAccount(const Account& account) const;
    void ForgetAccount();
    std::string ProgressFile() const;
    std::map<std::string, double> LoadProgress() const;
    void KeepProgress() const;
    std::string PlayerPath() const;

    HttpClient& http_;
    Device& device_;
    Settings settings_;
    Presentation presentation_;
    std::optional<Account> account_;
    // Progress reported while signed out, by achievement, the highest of each.
    std::map<std::string, double> progress_;
    bool signedIn_ = false;
    bool signingIn_ = false;
    bool mayAsk_ = false;  // a caller of the sign-in under way may ask the player
    std::vector<std::function<void(bool, const std::string&)>> waiting_;
    std::unique_ptr<GameServicesScreens> screens_;
    // Answers that arrive after this client is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
