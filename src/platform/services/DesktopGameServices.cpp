/*
 * Keeps a player's sign-in, achievements, scores and saved games on a server, over HTTP with JSON
 * bodies. Requests go out through Call, and their answers arrive as callbacks. Authenticate has to
 * succeed before scores can be reported or saved games opened: it queues its callers, runs one
 * attempt at a time with the kept account or a newly made player, sends the progress kept while
 * signed out, then answers the whole queue. The account and the unsent progress live in two files,
 * read on construction and rewritten as they change.
 */
#include "platform/services/DesktopGameServices.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "platform/Device.h"
#include "platform/FileWrite.h"
#include "platform/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/services/GameServicesScreens.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Unreserved characters stay; everything else is percent-encoded, so an id or a name is one path piece.
std::string PathPiece(const std::string& text) {
    // "a/b c" becomes "a%2Fb%20c". Bytes are taken one by one, so a UTF-8 letter of two bytes
    // gives two escapes.
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    // Four characters for every three bytes, rounded up: 5 bytes need 4 * (7 / 3) = 8.
    // EVP_EncodeBlock adds a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // The block decoder counts the padding as bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
    // "TWE=" is counted as 3 bytes; its one '=' takes the size to 2, the bytes of "Ma".
    out.resize(size);
    return out;
}

// Null for a failed response, for text that is not JSON and for JSON that is not an object, so a
// caller that gets a value can look up its fields directly.
std::optional<Json> Body(const HttpResponse& response) {
    if (!response.ok()) return std::nullopt;
    Json body = Json::parse(response.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// A missing field and one of another type both come back empty, so callers need one test for the
// two.
std::string StringField(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What an opened saved game holds: the stored version it was read at, and its bytes.
struct DesktopSavedGame : GameServicesClient::SavedGame {
    std::string name;
    // Zero for a game the service has not stored yet. A commit sends it as the base version and
    // takes the new one from the answer.
    int64_t version = 0;
    std::vector<uint8_t> data;
};

}  // namespace

DesktopGameServices::DesktopGameServices(HttpClient& http, Device& device, Settings settings)
    : http_(http), device_(device), settings_(std::move(settings)) {
    presentation_.language = settings_.language;
    // Both loaders read settings_, which the initialiser list has filled. A loaded account does
    // not count as signed in until Authenticate has checked it with the server.
    account_ = LoadAccount();
    progress_ = LoadProgress();
    screens_ = std::make_unique<GameServicesScreens>(GameServicesScreens::Texts{});
}

DesktopGameServices::~DesktopGameServices() {
    *alive_ = false;
}

void DesktopGameServices::SetPresentation(Presentation presentation) {
    if (presentation.language.empty()) presentation.language = settings_.language;
    presentation_ = std::move(presentation);
    screens_->SetTexts({presentation_.achievements, presentation_.leaderboard, presentation_.you});
}

std::string DesktopGameServices::PlayerPath() const {
    return "/players/" + PathPiece(account_ ? account_->playerId : std::string());
}

void DesktopGameServices::Call(const std::string& method, const std::string& path, std::string body,
                               Answer done) {
    HttpRequest request;
    request.method = method;
    request.url = settings_.apiUrl + path;
    request.body = std::move(body);
    request.maxResponseBytes = 1u << 20;
    request.headers = {"Accept: application/json"};
    if (method == "POST" || method == "PUT") request.headers.push_back("Content-Type: application/json");
    // A player being created has no account yet, so that request goes without the header.
    if (account_) request.headers.push_back("Authorization: Bearer " + account_->token);
    // The answers hold this as a plain pointer. The weak pointer expires with the object, and a
    // response that comes after that is dropped without calling done.
    std::weak_ptr<bool> alive = alive_;
    http_.Send(std::move(request), [alive, done = std::move(done)](const HttpResponse& response) {
        if (alive.expired()) return;
        done(response);
    });
}

// One attempt serves the callers that ask while it is running: they join waiting_ and FinishSignIn
// answers them together. When already signed in, the caller is answered before this returns.
void DesktopGameServices::Authenticate(bool mayAsk, std::function<void(bool, const std::string&)> done) {
    if (signedIn_) {
        if (done) done(true, {});
        return;
    }
    waiting_.push_back(std::move(done));
    // A button's sign-in that joins the silent start-up one may still ask when the kept token is refused.
    mayAsk_ = mayAsk_ || mayAsk;
    if (signingIn_) return;
    // Set before the steps below, as FinishSignIn may run within this call and clear it.
    signingIn_ = true;
    if (account_) {
        // A kept player signs in silently, once the server knows its token.
        Call("GET", PlayerPath(), {}, [this](const HttpResponse& response) {
            // Only a 401 means that the token itself was refused, and costs the player the kept
            // account. A lost connection or a 500 fails this attempt and leaves the account for
            // the next.
            if (response.ok()) {
                SignedIn();
            } else if (response.answered && response.status == 401) {
                ForgetAccount();
                if (mayAsk_) {
                    AskToSignIn();
                } else {
                    FinishSignIn(false, "the kept sign-in is no longer valid");
                }
            } else {
                FinishSignIn(false, response.error.empty() ? "HTTP " + std::to_string(response.status)
                                                           : response.error);
            }
        });
        return;
    }
    if (!mayAsk_) {
        FinishSignIn(false, "not signed in");
        return;
    }
    AskToSignIn();
}

void DesktopGameServices::AskToSignIn() {
    // The dialog does not go through Call, so it needs its own check that the object still exists
    // when a button is pressed.
    std::weak_ptr<bool> alive = alive_;
    device_.ShowDialog({presentation_.signInTitle,
                        presentation_.signInMessage,
                        {presentation_.signIn, presentation_.notNow},
                        [this, alive](int button) {
                            if (alive.expired()) return;
                            // Buttons are numbered in the order they were listed: 0 is signIn, and
                            // anything else is taken as a refusal.
                            if (button == 0) {
                                CreatePlayer();
                            } else {
                                FinishSignIn(false, "the player did not sign in");
                            }
                        }});
}

void DesktopGameServices::CreatePlayer() {
    Call("POST", "/players", "{}", [this](const HttpResponse& response) {
        const auto body = Body(response);
        const std::string playerId = body ? StringField(*body, "playerId") : std::string();
        const std::string token = body ? StringField(*body, "token") : std::string();
        if (playerId.empty() || token.empty()) {
            FinishSignIn(false, response.error.empty() ? "no player was made" : response.error);
            return;
        }
        // Set before SignedIn, whose requests need the path and the token. If the file can't be
        // written, the player is still signed in for this run.
        account_ = Account{playerId, token};
        KeepAccount(*account_);
        SignedIn();
    });
}

void DesktopGameServices::SignedIn() {
    // What was reached while signed out reaches the service before the callers hear of the sign-in, so
    // a screen they open next shows it.
    if (progress_.empty()) {
        FinishSignIn(true, {});
        return;
    }
    const auto sending = progress_;  // answers change progress_
    // Counts the answers still to come and is shared by the callbacks. It starts at the full
    // number, so an early answer can't bring it to zero while other requests are unsent.
    auto left = std::make_shared<size_t>(sending.size());
    for (const auto& [id, progress] : sending) {
        Call("POST", PlayerPath() + "/achievements/" + PathPiece(id), Json{{"progress", progress}}.dump(),
             [this, id = id, progress = progress, left](const HttpResponse& response) {
                 // Any answer settles it (an id the service does not know included); without one it waits
                 // for the next sign-in.
                 const auto kept = progress_.find(id);
                 // Progress may be reported again while this request is on its way: if 40 was sent
                 // and 60 has been kept since, the 60 stays for the next sign-in.
                 if (response.answered && kept != progress_.end() && kept->second <= progress)
                     progress_.erase(kept);
                 // A request without an answer counts down too, so the sign-in completes even when
                 // some of them failed. The last callback writes the file once for the whole
                 // batch.
                 if (--*left > 0) return;
                 KeepProgress();
                 FinishSignIn(true, {});
             });
    }
}

// State first, callbacks last: a callback may call Authenticate again, and must find the attempt
// over and join an empty list, not the one being walked.
void DesktopGameServices::FinishSignIn(bool success, const std::string& error) {
    signingIn_ = false;
    mayAsk_ = false;
    signedIn_ = success;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) {
        if (done) done(success, error);
    }
}

// The account and its file stay, so the next Authenticate can sign in without a dialog.
void DesktopGameServices::SignOut() {
    signedIn_ = false;
    screens_->Close();
}

// Returns nothing, and reports nothing, when the file is missing, is not a JSON object, belongs to
// another server or lacks the id or the token. Authenticate then goes on as for a new player.
std::optional<DesktopGameServices::Account> DesktopGameServices::LoadAccount() const {
    std::ifstream in(settings_.accountFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const Json kept = Json::parse(text.str(), nullptr, false);
    if (!kept.is_object()) return std::nullopt;
    // An account belongs to the server that made it.
    if (StringField(kept, "server") != settings_.apiUrl) return std::nullopt;
    Account account{StringField(kept, "playerId"), StringField(kept, "token")};
    if (account.playerId.empty() || account.token.empty()) return std::nullopt;
    return account;
}

void DesktopGameServices::KeepAccount(const Account& account) const {
    const Json kept = {
        {"server", settings_.apiUrl}, {"playerId", account.playerId}, {"token", account.token}};
    const std::string text = kept.dump();
    // The token is the player's key to their data: readable by the player's account only, written whole.
    if (!ReplaceFile(settings_.accountFile, text, {.mode = 0600, .durable = true})) {
        std::fprintf(stderr, "game services: could not keep the sign-in in %s\n",
                     settings_.accountFile.c_str());
    }
}

// Kept progress is left alone, so it goes to the player made next. The error code form of remove
// does not throw when the file can't be deleted.
void DesktopGameServices::ForgetAccount() {
    account_.reset();
    signedIn_ = false;
    std::error_code ignored;
    std::filesystem::remove(settings_.accountFile, ignored);
}

std::string DesktopGameServices::ProgressFile() const {
    return (std::filesystem::path(settings_.accountFile).parent_path() / "gameservices-progress.json")
        .string();
}

// A missing or damaged file means no kept progress; a single bad entry is skipped and the others
// still load.
std::map<std::string, double> DesktopGameServices::LoadProgress() const {
    std::map<std::string, double> progress;
    std::ifstream in(ProgressFile(), std::ios::binary);
    if (!in) return progress;
    std::stringstream text;
    text << in.rdbuf();
    const Json kept = Json::parse(text.str(), nullptr, false);
    // end() stands for "not found" when the text is no object as well, so the next line tests both
    // cases at once.
    const auto achievements = kept.is_object() ? kept.find("achievements") : kept.end();
    if (achievements == kept.end() || !achievements->is_object()) return progress;
    for (const auto& [id, value] : achievements->items()) {
        if (value.is_number() && !id.empty()) progress[id] = value.get<double>();
    }
    return progress;
}

// Writes the whole map each time. An empty map removes the file, so that nothing already sent is
// loaded at the next start.
void DesktopGameServices::KeepProgress() const {
    const std::string path = ProgressFile();
    if (progress_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    Json achievements = Json::object();
    for (const auto& [id, progress] : progress_) achievements[id] = progress;
    if (!ReplaceFile(path, Json{{"achievements", achievements}}.dump(), {.mode = 0600, .durable = true})) {
        std::fprintf(stderr, "game services: could not keep the progress in %s\n", path.c_str());
    }
}

void DesktopGameServices::ReportProgress(const std::string& achievementId, double progress,
                                         std::function<void(bool)> done) {
    // Signed out, or still signing in, the progress goes to disk and waits for a sign-in to send
    // it. Only a rise is stored: with 50 kept, 30 is ignored and 70 replaces it. The caller hears
    // false either way, as the service has not received it.
    if (!signedIn_) {
        const auto kept = progress_.find(achievementId);
        if (!achievementId.empty() && (kept == progress_.end() || kept->second < progress)) {
            progress_[achievementId] = progress;
            KeepProgress();
        }
        if (done) done(false);
        return;
    }
    Call("POST", PlayerPath() + "/achievements/" + PathPiece(achievementId),
         Json{{"progress", progress}}.dump(), [done = std::move(done)](const HttpResponse& response) {
             if (done) done(response.ok());
         });
}

void DesktopGameServices::LoadTopScores(const std::string& leaderboardId, int32_t rowCount,
                                        std::function<void(bool, const std::vector<ScoreEntry>&)> done) {
    if (!signedIn_) {
        if (done) done(false, {});
        return;
    }
    // Asking for 0 rows gets 1, and asking for 250 gets 100.
    const int32_t count = rowCount < 1 ? 1 : (rowCount > 100 ? 100 : rowCount);
    Call("GET",
         PlayerPath() + "/leaderboards/" + PathPiece(leaderboardId) + "?count=" + std::to_string(count), {},
         [this, done = std::move(done)](const HttpResponse& response) {
             const auto body = Body(response);
             std::vector<ScoreEntry> top;
             const bool valid = body && body->contains("entries") && (*body)["entries"].is_array();
             if (valid) {
                 const std::string me = account_ ? account_->playerId : std::string();
                 for (const auto& entry : (*body)["entries"]) {
                     if (!entry.is_object()) continue;
                     const std::string player = StringField(entry, "playerId");
                     // Without the empty test, an entry lacking an id would match when there is no
                     // account, as me is empty then too.
                     top.push_back({StringField(entry, "displayText"), !player.empty() && player == me});
                 }
             }
             if (done) done(valid, top);
         });
}

// A score reported while signed out is not stored for later, unlike achievement progress; the
// caller gets false.
void DesktopGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                      std::function<void(bool)> done) {
    if (!signedIn_) {
        if (done) done(false);
        return;
    }
    Call("POST", PlayerPath() + "/leaderboards/" + PathPiece(leaderboardId) + "/scores",
         Json{{"score", score}}.dump(), [done = std::move(done)](const HttpResponse& response) {
             if (done) done(response.ok());
         });
}

// The screen opens when the answer arrives, not at the call. An answer without an achievements
// array, a failed one included, shows it with the unreachable text and no rows.
void DesktopGameServices::ShowAchievementsUI() {
    Call("GET", PlayerPath() + "/achievements?lang=" + PathPiece(presentation_.language), {},
         [this](const HttpResponse& response) {
             const auto body = Body(response);
             if (!body || !body->contains("achievements") || !(*body)["achievements"].is_array()) {
                 screens_->ShowAchievements({}, presentation_.unreachable);
                 return;
             }
             std::vector<GameServicesScreens::AchievementRow> rows;
             for (const auto& a : (*body)["achievements"]) {
                 if (!a.is_object()) continue;
                 const auto unlocked = a.find("unlocked");
                 rows.push_back({StringField(a, "name"), StringField(a, "description"),
                                 unlocked != a.end() && unlocked->is_boolean() && unlocked->get<bool>()});
             }
             screens_->ShowAchievements(rows, {});
         });
}

void DesktopGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
    Call("GET",
         PlayerPath() + "/leaderboards/" + PathPiece(leaderboardId) + "?count=" +
             std::to_string(GameServicesScreens::kScoreRows) + "&lang=" + PathPiece(presentation_.language),
         {}, [this](const HttpResponse& response) {
             const auto body = Body(response);
             if (!body || !body->contains("entries") || !(*body)["entries"].is_array()) {
                 screens_->ShowLeaderboard({}, {}, std::nullopt, presentation_.unreachable);
                 return;
             }
             const std::string me = account_ ? account_->playerId : std::string();
             // A score as the game writes it elsewhere, where the game says how and the entry has one.
             const auto score = [&](const Json& e) {
                 const auto value = e.find("score");
                 // The service's own displayText is the fallback when there is no formatter, or
                 // when the score is missing or not an integer.
                 if (!presentation_.scoreText || value == e.end() || !value->is_number_integer())
                     return StringField(e, "displayText");
                 return presentation_.scoreText(value->get<int64_t>());
             };
             const auto row = [&](const Json& e, bool mine) {
                 const auto rank = e.find("rank");
                 return GameServicesScreens::ScoreRow{
                     rank != e.end() && rank->is_number_integer() ? rank->get<int64_t>() : 0,
                     StringField(e, "name"), score(e), mine};
             };
             std::vector<GameServicesScreens::ScoreRow> top;
             for (const auto& e : (*body)["entries"]) {
                 if (e.is_object()) top.push_back(row(e, StringField(e, "playerId") == me));
             }
             // The player's own row comes separately in the answer, so it can be shown even when
             // the player is not among the top rows.
             std::optional<GameServicesScreens::ScoreRow> mine;
             if (const auto it = body->find("me"); it != body->end() && it->is_object())
                 mine = row(*it, true);
             // The game's title wins over the service's name for the board, and the message is set
             // only when there are no rows.
             screens_->ShowLeaderboard(
                 presentation_.leaderboard.empty() ? StringField(*body, "name") : presentation_.leaderboard,
                 top, mine, top.empty() ? presentation_.noScores : "");
         });
}

std::string DesktopGameServices::ShownScreen() const {
    return screens_->Shown();
}

// With a screen open, Escape closes it and is consumed, so that code asking for the key later
// doesn't act on it too. With none open, the key is left alone.
void DesktopGameServices::HandleBackKey(Input& input) {
    if (ShownScreen().empty() || !input.GetKeyDown(Key::Escape)) return;
    screens_->Close();
    input.ConsumeKey(Key::Escape);
}

void DesktopGameServices::OpenSavedGame(const std::string& name,
                                        std::function<void(bool, SavedGameHandle)> done) {
    if (!signedIn_) {
        if (done) done(false, nullptr);
        return;
    }
    Call("GET", PlayerPath() + "/savedgames/" + PathPiece(name), {},
         [name, done = std::move(done)](const HttpResponse& response) {
             auto game = std::make_shared<DesktopSavedGame>();
             game->name = name;
             // Tested before Body, which would turn a 404 into a plain failure.
             if (response.answered && response.status == 404) {
                 if (done) done(true, game);  // a new saved game, empty until its first commit
                 return;
             }
             const auto body = Body(response);
             // The empty iterator is never compared: the test below stops at !body first.
             const auto version = body ? body->find("version") : Json::const_iterator();
             std::optional<std::vector<uint8_t>> data =
                 body ? FromBase64(StringField(*body, "data")) : std::nullopt;
             if (!body || version == body->end() || !version->is_number_integer() || !data) {
                 if (done) done(false, nullptr);
                 return;
             }
             game->version = version->get<int64_t>();
             game->data = std::move(*data);
             if (done) done(true, game);
         });
}

// Answers within the call and sends nothing. A null handle, or one of another type, gives false
// and no bytes.
void DesktopGameServices::ReadSavedGame(const SavedGameHandle& game,
                                        std::function<void(bool, const std::vector<uint8_t>&)> done) {
    // Opening read the stored version already.
    const auto* opened = dynamic_cast<const DesktopSavedGame*>(game.get());
    if (done) done(opened != nullptr, opened ? opened->data : std::vector<uint8_t>());
}

void DesktopGameServices::CommitSavedGame(const SavedGameHandle& game, int64_t playedTimeMilliseconds,
                                          const std::string& description, const std::vector<uint8_t>& bytes,
                                          std::function<void(bool)> done) {
    auto opened = std::dynamic_pointer_cast<DesktopSavedGame>(game);
    if (!signedIn_ || !opened) {
        if (done) done(false);
        return;
    }
    // The service is told which version this commit builds on. A negative played time goes as 0,
    // and the bytes go as Base64 since JSON carries text.
    const Json body = {{"baseVersion", opened->version},
                       {"playedTimeMillis", playedTimeMilliseconds < 0 ? 0 : playedTimeMilliseconds},
                       {"description", description.substr(0, 200)},
                       {"data", Base64(bytes)}};
    // The callback holds the handle until the answer comes, then moves its version on: opened at 4
    // and answered with 5, the next commit sends 5.
    Call("PUT", PlayerPath() + "/savedgames/" + PathPiece(opened->name), body.dump(),
         [opened, done = std::move(done)](const HttpResponse& response) {
             const auto answer = Body(response);
             if (answer) {
                 const auto version = answer->find("version");
                 if (version != answer->end() && version->is_number_integer())
                     opened->version = version->get<int64_t>();
             }
             if (done) done(answer.has_value());
         });
}

// Nothing is sent when signed out or for a handle of another type, and the caller is not told how
// the request ended.
void DesktopGameServices::DeleteSavedGame(const SavedGameHandle& game) {
    const auto* opened = dynamic_cast<const DesktopSavedGame*>(game.get());
    if (!signedIn_ || !opened) return;
    Call("DELETE", PlayerPath() + "/savedgames/" + PathPiece(opened->name), {}, [](const HttpResponse&) {});
}

}  // namespace engine
