#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/EnumExpression.h"
#include "platform/Instance.h"
#include "platform/automation/DumpRecord.h"
#include "platform/services/GameServicesClient.h"

namespace pimoly {

// Game services: sign-in, achievements, the leaderboard and the cloud copy of the save file. Operations
// that need a signed-in player start a sign-in that remembers what to do next; a button-started chain
// always ends with the loading indicator hidden and one dialog. Where the build has no game services,
// every sign-in fails, so those chains end in their failure dialogs.
class AchivementManager : public engine::Component {
  public:
    using NextProcessType = AchivementManagerEnums::NextProcessType;
    using AchivementType = EnumExpression::AchivementType;

    static AchivementManager* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;
    void OnDestroy() override;

    void Initialize(NextProcessType next);
    bool IsAuthenticated() const;
    void Logout();
    void OnAuthenticatedCallback(bool result, const std::string& errorMessage);

    void ReportProgressAchivement(AchivementType type, double dvalue);
    void LoadScore(const std::string& leaderboardID, int32_t rowCount);
    int32_t LeaderBoardTopScore() const { return m_leaderboardTopScore; }
    // Someone besides the player has a score on the board as last loaded; a standing means nothing when
    // the player is alone on it.
    bool LeaderBoardHasOthers() const { return m_leaderboardHasOthers; }
    void ReportScore(double score, const std::string& leaderboardID);
    void ShowAchivementUI();
    void ShowLeaderboardUI();

    void SaveGameData(const std::vector<uint8_t>& savedData);
    void LoadGameData();
    void DeleteGameData(const std::string& filename);

    // Achievement reports made since the last call, as "name:progress", whether or not they reached the
    // service (for the automation interface).
    std::vector<std::string> TakeReports();

    NextProcessType nextType = NextProcessType::None;
    std::string savedfileName = "pimoly_playInfo";
    std::vector<uint8_t> gameData;
    bool alreadyInitTry = false;
    std::string m_leaderboardID;
    bool loadedLeaderboardInfo = false;
    bool isInitialized = false;
    // How the client's leaderboard screen writes a score (the game's distance); set where the scene is
    // built.
    std::function<std::string(int64_t)> scoreText;

  private:
    engine::GameServicesClient* client() const;
    void Authenticate();
    // Hands the client its texts in the game's language (they load after the start-up sign-in begins).
    void PresentClient();
    void OpenSavedGame();
    void OnSavedGameOpened(bool success, engine::GameServicesClient::SavedGameHandle game);
    void OnSavedGameDataRead(bool success, const std::vector<uint8_t>& bytes);
    void SavedGameOpened(bool success);
    void SceneRefreshCallback();

    // A report as made; TakeReports writes them out. Kept as numbers because one comes with every coin.
    struct Report {
        bool score;  // a leaderboard score, else an achievement's progress
        AchivementType type;
        int64_t value;
    };
    static constexpr size_t kReservedReports = 64;

    int32_t m_leaderboardTopScore = 0;
    bool m_leaderboardHasOthers = false;
    uint32_t signInAttempt_ = 0;
    engine::DumpRecord<Report> reports_;
    static inline engine::Ref<AchivementManager> s_instance;
};

// The top score as a leaderboard displays it: plain digits with an optional sign; anything else is 0.
int32_t ParseLeaderboardScore(const std::string& displayText);

}  // namespace pimoly
