/*
 * Signs the player in to the platform's game services, passes on scores and achievement progress,
 * and keeps a cloud copy of the save file. A show request made while signed out puts its step in
 * nextType, and OnAuthenticatedCallback takes it up again once the sign-in answers. Saving and
 * loading share that field: each sets it before OpenSavedGame, and OnSavedGameOpened reads it to
 * choose between commit and read, so it must hold its value until the open has answered. Callbacks
 * keep an engine::Ref to the manager and test it before use, because an answer can come after the
 * component is gone.
 */
#include "services/AchivementManager.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <utility>

#include "game/SceneLoadManager.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/NumericCast.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "resources/LocaleManager.h"
#include "services/AchivementData.h"
#include "ui/UIController.h"

namespace pimoly {

namespace {

template <class Id>
std::string Locale(Id id) {
    // Without a LocaleManager the text is empty, so a dialog may be blank but the calling chain
    // still runs on.
    auto* locale = LocaleManager::instance();
    return locale ? locale->GetLocale(id) : std::string();
}

void ShowAlert(std::string title, std::string message, std::function<void(int)> onClosed = {}) {
    // With no device there is no dialog and onClosed never runs, so work that has to happen anyway
    // must not be put in it.
    if (auto* device = engine::Services::device())
        device->ShowDialog(
            {std::move(title), std::move(message), {Locale(ScreenTextID::COMM_OK)}, std::move(onClosed)});
}

std::string UnableToDownload() {
    return Locale(ScreenTextID::COMM_DOWNLOAD_FAILED);
}

std::string UnableToSave() {
    return Locale(ScreenTextID::COMM_SAVE_FAILED);
}

void HideLoading() {
    if (auto* ui = UIController::instance()) ui->SetActiveLoading(false);
}

// The local time of day on the game's clock, which the saved game records as its played time.
int64_t MillisecondsSinceLocalMidnight(const engine::DateTime& now) {
    // At 01:02:03 this gives 3,723,000. It starts again from zero at midnight, so two saves can't
    // be ordered by it.
    return static_cast<int64_t>(now.TimeOfDay().TotalMilliseconds());
}

// The date and time in the device's usual short form.
std::string LocalDateTimeText(const engine::DateTime& now) {
    std::tm local{};
    // std::tm counts years from 1900 and months from zero, so March is stored as 2; days need no
    // shift.
    local.tm_year = now.Year() - 1900;
    local.tm_mon = now.Month() - 1;
    local.tm_mday = now.Day();
    local.tm_hour = now.Hour();
    local.tm_min = now.Minute();
    local.tm_sec = now.Second();
    char text[64];
    std::strftime(text, sizeof text, "%x %X", &local);
    return text;
}

}  // namespace

int32_t ParseLeaderboardScore(const std::string& displayText) {
    const char* begin = displayText.data();
    const char* end = begin + displayText.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here:
    // "+125" gives 125.
    if (begin != end && *begin == '+') ++begin;
    int32_t value = 0;
    auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed: "1,250" stops at the comma and gives 0 rather than 1. A
    // number beyond the int32_t range sets error and gives 0 as well.
    if (error != std::errc() || stop != end || begin == end) return 0;
    return value;
}

void AchivementManager::Awake() {
    if (!s_instance) s_instance = this;
    // A second instance leaves here, before it can replace the upload hook that belongs to the
    // registered one.
    if (s_instance.get() != this) return;
    reports_.Reserve(kReservedReports);
    // A save with cloud upload hands its bytes to the game services.
    engine::Ref<AchivementManager> self(this);
    SaveLoad::SetCloudUpload([self](const std::vector<uint8_t>& bytes) {
        if (auto* services = self.get()) services->SaveGameData(bytes);
    });
}

void AchivementManager::OnDestroy() {
    // Only the registered instance removes the hook; otherwise the end of a duplicate would cut
    // the live manager off from cloud saves.
    if (s_instance.get() == this) SaveLoad::SetCloudUpload({});
}

engine::GameServicesClient* AchivementManager::client() const {
    return engine::Services::gameServices();
}

void AchivementManager::Initialize(NextProcessType next) {
    // The silent start-up sign-in isn't repeated once an attempt has been answered. Requests that
    // carry a next step always pass, so a button can try again after a failure.
    if (next == NextProcessType::None && alreadyInitTry) return;
    isInitialized = true;
    nextType = next;
    Authenticate();
}

void AchivementManager::Authenticate() {
    auto* services = client();
    if (!services) {
        // The failure is reported directly, so a chain started by a button still reaches its
        // dialog in OnAuthenticatedCallback.
        OnAuthenticatedCallback(false, "this build has no game services");
        return;
    }
    // No callback runs in this case and nextType is not acted on. Code that wants its step done
    // must test IsAuthenticated first, as the two show methods do.
    if (services->IsAuthenticated()) return;
    PresentClient();
    engine::Ref<AchivementManager> self(this);
    // Only a sign-in that a button asked for may ask the player; the start-up one stays silent.
    const bool mayAsk = nextType != NextProcessType::None;
    // A chain started later takes over nextType: an earlier sign-in's answer only counts as an attempt.
    const uint32_t attempt = ++signInAttempt_;
    services->Authenticate(mayAsk, [self, attempt](bool success, const std::string& error) {
        auto* manager = self.get();
        if (!manager) return;
        // Suppose the start-up sign-in is attempt 1 and a button starts attempt 2 before it
        // answers. Answer 1 then finds the counter at 2 and must not run the button's step; answer
        // 2 matches and runs it.
        if (attempt == manager->signInAttempt_) {
            manager->OnAuthenticatedCallback(success, error);
        } else {
            manager->alreadyInitTry = true;
        }
    });
}

// Sends a full set of texts each time. It is called before a sign-in and before each of the
// client's own screens, so they follow the language loaded at that moment.
void AchivementManager::PresentClient() {
    auto* services = client();
    if (!services) return;
    const auto* locale = LocaleManager::instance();
    engine::GameServicesClient::Presentation p;
    if (locale && locale->currentLocaleData) p.language = locale->currentLocaleData->languageID;
    p.signInTitle = Locale(ScreenTextID::COMM_SERVICES);
    p.signInMessage = Locale(ScreenTextID::COMM_SIGNIN_ASK);
    p.signIn = Locale(ScreenTextID::COMM_SIGNIN);
    p.notNow = Locale(ScreenTextID::COMM_NOTNOW);
    p.achievements = Locale(ScreenTextID::COMM_ACHIEVEMENTS);
    p.leaderboard = Locale(ScreenTextID::COMM_BEST_DISTANCE);
    p.you = Locale(ScreenTextID::COMM_YOU);
    p.unreachable = Locale(ScreenTextID::COMM_SERVICES_UNREACHABLE);
    p.noScores = Locale(ScreenTextID::COMM_NO_SCORES);
    p.scoreText = scoreText;
    services->SetPresentation(std::move(p));
}

bool AchivementManager::IsAuthenticated() const {
    auto* services = client();
    return services && services->IsAuthenticated();
}

void AchivementManager::Logout() {
    // IsAuthenticated is false for a null client, which is why client() can be used here without
    // another test. Other methods rely on the same guard.
    if (IsAuthenticated()) client()->SignOut();
}

void AchivementManager::OnAuthenticatedCallback(bool result, const std::string& /*errorMessage*/) {
    // The client's own error text is for its log, not for the player.
    alreadyInitTry = true;
    // Each failing branch with a step hides the loading indicator itself. The succeeding ones
    // leave that to the step they start, since the work goes on.
    switch (nextType) {
        case NextProcessType::None:
            break;
        case NextProcessType::LoadData:
            if (result) {
                LoadGameData();
            } else {
                HideLoading();
                ShowAlert("", UnableToDownload());
            }
            break;
        case NextProcessType::SaveData:
            if (result) {
                // The cloud write comes back through the upload hook set in Awake, which calls
                // SaveGameData with the bytes.
                SaveLoad::Save(true);
            } else {
                HideLoading();
                ShowAlert("", UnableToSave());
            }
            break;
        case NextProcessType::ShowAchivementUI:
        case NextProcessType::ShowLeaderboardUI:
            // The client must already count as signed in when it answers true, because the show
            // methods test IsAuthenticated again and would otherwise begin another sign-in.
            if (result) {
                if (nextType == NextProcessType::ShowAchivementUI) {
                    ShowAchivementUI();
                } else {
                    ShowLeaderboardUI();
                }
            } else {
                HideLoading();
                ShowAlert(Locale(LocaleID::COMM_SORRY), Locale(LocaleID::COMM_ERROR));
            }
            break;
    }
}

void AchivementManager::ReportProgressAchivement(AchivementType type, double dvalue) {
    // The record is made before the client is looked up, so it exists without game services too.
    // It drops the fraction, 99.9 becoming 99, while the client gets the full value.
    reports_.Add({false, type, static_cast<int>(dvalue)});
    // Signed out, the client keeps it for the next sign-in, as a phone's services keep offline progress.
    if (auto* services = client())
        services->ReportProgress(AchivementData::GetAchivementID(type), dvalue, [](bool) {});
}

void AchivementManager::LoadScore(const std::string& leaderboardID, int32_t rowCount) {
    m_leaderboardID = leaderboardID;
    // Both flags are cleared before the sign-in test, so a signed-out call leaves them false. The
    // top score keeps its previous value, so loadedLeaderboardInfo has to be read along with it.
    loadedLeaderboardInfo = false;
    m_leaderboardHasOthers = false;
    if (!IsAuthenticated()) return;
    engine::Ref<AchivementManager> self(this);
    // A second row tells whether anyone but the player is on the board when the top is the player's own.
    client()->LoadTopScores(
        leaderboardID, std::max(rowCount, 2),
        [self](bool valid, const std::vector<engine::GameServicesClient::ScoreEntry>& top) {
            auto* manager = self.get();
            if (!manager || !valid) return;
            manager->loadedLeaderboardInfo = true;
            // A valid but empty board counts as loaded, with a top score of 0 and no others on it.
            manager->m_leaderboardTopScore = top.empty() ? 0 : ParseLeaderboardScore(top.front().displayText);
            manager->m_leaderboardHasOthers =
                std::any_of(top.begin(), top.end(), [](const auto& entry) { return !entry.mine; });
        });
}

void AchivementManager::ReportScore(double score, const std::string& leaderboardID) {
    // The fraction is cut off, not rounded: 1234.9 is both recorded and sent as 1234. The type in
    // the record is only a filler, as TakeReports ignores it for scores.
    const int64_t reported = engine::TruncateToInt<int64_t>(score);
    reports_.Add({true, AchivementType{}, reported});
    auto* services = client();
    if (!services) return;
    services->ReportScore(reported, leaderboardID, [](bool) {});
}

void AchivementManager::ShowAchivementUI() {
    // When signed out, this call ends here and the method is entered a second time from
    // OnAuthenticatedCallback.
    if (!IsAuthenticated()) {
        Initialize(NextProcessType::ShowAchivementUI);
        return;
    }
    HideLoading();
    PresentClient();
    client()->ShowAchievementsUI();
}

void AchivementManager::ShowLeaderboardUI() {
    if (!IsAuthenticated()) {
        Initialize(NextProcessType::ShowLeaderboardUI);
        return;
    }
    HideLoading();
    PresentClient();
    client()->ShowLeaderboardUI(AchivementData::GetLeaderboardID());
}

void AchivementManager::SaveGameData(const std::vector<uint8_t>& savedData) {
    if (!IsAuthenticated()) return;
    // The bytes are copied because the open answers through a callback, when the caller's vector
    // may no longer exist. A save made while signed out is dropped without a dialog.
    gameData = savedData;
    nextType = NextProcessType::SaveData;
    OpenSavedGame();
}

void AchivementManager::LoadGameData() {
    if (!IsAuthenticated()) return;
    nextType = NextProcessType::LoadData;
    OpenSavedGame();
}

void AchivementManager::OpenSavedGame() {
    engine::Ref<AchivementManager> self(this);
    client()->OpenSavedGame(savedfileName,
                            [self](bool success, engine::GameServicesClient::SavedGameHandle game) {
                                if (auto* manager = self.get()) manager->OnSavedGameOpened(success, game);
                            });
}

void AchivementManager::OnSavedGameOpened(bool success, engine::GameServicesClient::SavedGameHandle game) {
    auto* services = client();
    if (!success || !services) {
        HideLoading();
        // The dialog follows the direction of the transfer; for any other step only the loading
        // indicator is hidden.
        if (nextType == NextProcessType::SaveData) ShowAlert("", UnableToSave());
        if (nextType == NextProcessType::LoadData) ShowAlert("", UnableToDownload());
        return;
    }
    engine::Ref<AchivementManager> self(this);
    if (nextType == NextProcessType::SaveData) {
        const engine::DateTime now = world().clock().Now();
        services->CommitSavedGame(game, MillisecondsSinceLocalMidnight(now),
                                  "Saved game at " + LocalDateTimeText(now), gameData,
                                  [self](bool committed) {
                                      if (auto* manager = self.get()) manager->SavedGameOpened(committed);
                                  });
    } else if (nextType == NextProcessType::LoadData) {
        services->ReadSavedGame(game, [self](bool read, const std::vector<uint8_t>& bytes) {
            if (auto* manager = self.get()) manager->OnSavedGameDataRead(read, bytes);
        });
    } else {
        HideLoading();
    }
}

// Receives the result of the commit, the last step of a cloud save.
void AchivementManager::SavedGameOpened(bool success) {
    HideLoading();
    ShowAlert("", success ? Locale(ScreenTextID::COMM_SUCCESS) : UnableToSave());
}

// The order of the conditions below matters: SyncFromCloudData changes the local save, so it may
// run only after a successful read that returned bytes.
void AchivementManager::OnSavedGameDataRead(bool success, const std::vector<uint8_t>& bytes) {
    HideLoading();
    // A copy that does not decrypt is refused before the local file is touched, so it counts as a failure
    // rather than announcing a restart into unchanged data.
    if (!success || bytes.empty() || !SaveLoad::SyncFromCloudData(bytes)) {
        ShowAlert("", UnableToDownload());
        return;
    }
    engine::Ref<AchivementManager> self(this);
    // The scene is reloaded from the dialog's closing callback, so the player sees the message
    // before the screen fades.
    ShowAlert("", Locale(ScreenTextID::COMM_SUCCESS_RESTART), [self](int) {
        if (auto* manager = self.get()) manager->SceneRefreshCallback();
    });
}

void AchivementManager::SceneRefreshCallback() {
    auto* ui = UIController::instance();
    if (ui) {
        // The name is taken now and copied into the callbacks, which run later. The load starts
        // from the first fade's callback and the second fade from the load's, which keeps the
        // three steps in order.
        std::string scene = world().scenes().activeSceneName();
        ui->SetFadeInOut(
            UIController::FadeType::FadeIn,
            [scene]() {
                auto* loader = SceneLoadManager::instance();
                if (!loader) return;
                loader->LoadScene(scene, []() {
                    if (auto* screens = UIController::instance())
                        screens->SetFadeInOut(UIController::FadeType::FadeOut, {}, false);
                });
            },
            false);
    }
    // The menu shows what the fresh copy holds at once, before the scene comes again.
    if (engine::GameObject* menu = ui ? ui->GetUI(GameControllerEnums::GameStatus::Main) : nullptr)
        menu->SendMessage("Initialize", {}, engine::SendMessageOptions::RequireReceiver);
}

void AchivementManager::DeleteGameData(const std::string& filename) {
    if (!IsAuthenticated()) return;
    engine::Ref<AchivementManager> self(this);
    // Deleting needs a handle, so the file is opened first. nextType is left alone here, and a
    // failure is silent.
    client()->OpenSavedGame(filename, [self](bool success, engine::GameServicesClient::SavedGameHandle game) {
        if (!success || !self.get()) return;
        if (auto* services = self->client()) services->DeleteSavedGame(game);
    });
}

std::vector<std::string> AchivementManager::TakeReports() {
    std::vector<std::string> texts;
    texts.reserve(reports_.entries().size());
    for (const Report& r : reports_.entries()) {
        // A score of 1234 becomes "score:1234"; an achievement starts with its type's name
        // instead.
        texts.push_back((r.score ? std::string("score") : std::string(ToString(r.type))) + ":" +
                        std::to_string(r.value));
    }
    // Cleared only after the texts are built, so a report is handed out once.
    reports_.Clear();
    return texts;
}

}  // namespace pimoly
