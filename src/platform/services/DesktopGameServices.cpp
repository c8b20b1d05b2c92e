/*
 * Speaks to a game server in JSON over HTTP for sign-in, achievements, leaderboards and saved
 * games, and shows the results to callbacks or on its own screens. Authenticate resumes a kept
 * account or asks the player in a dialog, and each sign-in attempt ends in FinishSignIn, which
 * answers the waiting callers. Requests go through Call, which adds the token and drops answers
 * that come too late. Progress, scores and saved game requests are refused until sign-in has
 * succeeded, whereas the two screens send their request regardless and show a message if it fails.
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

// The order is that of the columns in kTexts, and kTextCount, kept last, is the length of a row. A
// new text needs an entry here and one in each language at the same place.
enum TextId {
    kSignInTitle,
    kSignInMessage,
    kSignIn,
    kNotNow,
    kAchievements,
    kLeaderboard,
    kYou,
    kUnreachable,
    kNoScores,
    kTextCount
};

// The client's own texts, as a phone's game services carry theirs, in the languages the game speaks.
constexpr const char* kTexts[][kTextCount] = {
    {"Game services", "Sign in to keep your achievements, your scores and a cloud copy of your game?",
     "Sign in", "Not now", "Achievements", "Leaderboard", "you",
     "The game services can't be reached right now.", "No scores yet."},
    {"게임 서비스", "업적과 점수, 게임의 클라우드 사본을 보관하려면 로그인하시겠어요?", "로그인", "나중에",
     "업적", "순위표", "나", "지금은 게임 서비스에 연결할 수 없습니다.", "아직 점수가 없습니다."},
    {"ゲームサービス", "実績とスコア、ゲームのクラウドコピーを残すためにサインインしますか？", "サインイン",
     "あとで", "実績", "ランキング", "あなた", "いまはゲームサービスに接続できません。",
     "まだスコアがありません。"},
    {"遊戲服務", "要登入以保存你的成就、分數和遊戲的雲端備份嗎？", "登入", "稍後", "成就", "排行榜", "你",
     "目前無法連線到遊戲服務。", "還沒有分數。"},
    {"游戏服务", "要登录以保存你的成就、分数和游戏的云端备份吗？", "登录", "稍后", "成就", "排行榜", "你",
     "目前无法连接到游戏服务。", "还没有分数。"},
};

// Gives the row of kTexts for a language code. A code that is not listed, or is written in lower
// case, gets row 0, English.
int LanguageIndex(const std::string& language) {
    if (language == "KO") return 1;
    if (language == "JA") return 2;
    if (language == "CHT") return 3;
    if (language == "CHS") return 4;
    return 0;
}

// Unreserved characters stay; everything else is percent-encoded, so an id or a name is one path piece.
std::string PathPiece(const std::string& text) {
    std::string out;
    // Taken as unsigned char because isalnum is undefined for negative values, which the bytes of
    // UTF-8 text can be in a plain char. Each such byte is encoded by itself, and "a b/c" becomes
    // "a%20b%2Fc".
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
    // Four characters for each three bytes begun: 4 bytes give 4 * (6 / 3) = 8. The encoder also
    // writes a closing null, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
    // Padded Base64 comes in groups of four characters, so another length is refused before the
    // output is sized at three bytes a group.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // Four characters ending in one '=' are counted as 3 bytes by the decoder, and the loop below
    // brings that down to the 2 real ones.
    size_t size = static_cast<size_t>(n);
    // The block decoder counts the padding as bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
    out.resize(size);
    return out;
}

std::optional<Json> Body(const HttpResponse& response) {
    if (!response.ok()) return std::nullopt;
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw inside the answer's callback.
    Json body = Json::parse(response.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return std::nullopt;
    return body;
}

// A missing key and a value of another type both read as an empty string, so callers have a single
// case to test.
std::string StringField(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What an opened saved game holds: the stored version it was read at, and its bytes.
struct DesktopSavedGame : GameServicesClient::SavedGame {
    std::string name;
    // Stays 0 for a name the server does not have yet. A commit sends it as the base version and
    // replaces it with the one in the answer.
    int64_t version = 0;
    std::vector<uint8_t> data;
};

}  // namespace

DesktopGameServices::DesktopGameServices(HttpClient& http, Device& device, Settings settings)
    : http_(http), device_(device), settings_(std::move(settings)) {
    account_ = LoadAccount();
    // Read from the member, since the constructor's own parameter has been moved from by now.
    const int l = LanguageIndex(settings_.language);
    screens_ = std::make_unique<GameServicesScreens>(
        GameServicesScreens::Texts{kTexts[l][kAchievements], kTexts[l][kLeaderboard], kTexts[l][kYou]});
}

DesktopGameServices::~DesktopGameServices() {
    *alive_ = false;
}

// The id is a TextId below kTextCount; it is not checked here.
const char* DesktopGameServices::Text(int id) const {
    return kTexts[LanguageIndex(settings_.language)][id];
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
    // An answer may be 1 << 20 = 1048576 bytes. A saved game arrives as Base64 inside it, so less
    // than 768 KiB of game data fits.
    request.maxResponseBytes = 1u << 20;
    request.headers = {"Accept: application/json"};
    if (method == "POST" || method == "PUT") request.headers.push_back("Content-Type: application/json");
    // Sent as soon as there is an account, even before signedIn_ is set: the silent sign-in relies
    // on it to have the token checked. Making a new player happens without an account, so that
    // request carries no token.
    if (account_) request.headers.push_back("Authorization: Bearer " + account_->token);
    // The answer can come after this object is gone. The callback holds only a weak_ptr, so done,
    // which often captures this, is not run then.
    std::weak_ptr<bool> alive = alive_;
    http_.Send(std::move(request), [alive, done = std::move(done)](const HttpResponse& response) {
        if (alive.expired()) return;
        done(response);
    });
}

void DesktopGameServices::Authenticate(bool mayAsk, std::function<void(bool, const std::string&)> done) {
    if (signedIn_) {
        if (done) done(true, {});
        return;
    }
    // Queued before the test for a running attempt, so that callers who arrive meanwhile share its
    // outcome and no second dialog opens. The mayAsk of the caller who started the attempt is the
    // one that counts.
    waiting_.push_back(std::move(done));
    if (signingIn_) return;
    signingIn_ = true;
    if (account_) {
        // A kept player signs in silently, once the server knows its token.
        Call("GET", PlayerPath(), {}, [this, mayAsk](const HttpResponse& response) {
            if (response.ok()) {
                FinishSignIn(true, {});
            } else if (response.answered && response.status == 401) {
                // Only a 401 says that the token itself is refused. Being offline or a server
                // error leaves the account in place for a later try.
                ForgetAccount();
                if (mayAsk) {
                    AskToSignIn();
                } else {
                    FinishSignIn(false, "the kept sign-in is no longer valid");
                }
            } else {
                // A request that failed without an error text is reported by its status, such as
                // "HTTP 503".
                FinishSignIn(false, response.error.empty() ? "HTTP " + std::to_string(response.status)
                                                           : response.error);
            }
        });
        return;
    }
    if (!mayAsk) {
        // No request is needed here, so done runs before Authenticate returns.
        FinishSignIn(false, "not signed in");
        return;
    }
    AskToSignIn();
}

void DesktopGameServices::AskToSignIn() {
    std::weak_ptr<bool> alive = alive_;
    device_.ShowDialog(
        {Text(kSignInTitle), Text(kSignInMessage), {Text(kSignIn), Text(kNotNow)}, [this, alive](int button) {
             if (alive.expired()) return;
             // Buttons are numbered in the order they were listed, so 0 is signing in; another
             // value counts as declining.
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
        // Later requests need both the id, for the path, and the token, for the header, so an
        // answer with only one of them is a failure.
        if (playerId.empty() || token.empty()) {
            FinishSignIn(false, response.error.empty() ? "no player was made" : response.error);
            return;
        }
        // Set before FinishSignIn, because the callbacks it runs may send requests at once, and
        // those read account_. If the file can't be written the player is still signed in for this
        // run.
        account_ = Account{playerId, token};
        KeepAccount(*account_);
        FinishSignIn(true, {});
    });
}

void DesktopGameServices::FinishSignIn(bool success, const std::string& error) {
    signingIn_ = false;
    signedIn_ = success;
    // The list is taken out before the callbacks run, since one of them may call Authenticate
    // again and add to waiting_ during the loop. For the same reason both flags are already set.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting) {
        if (done) done(success, error);
    }
}

// The account and its file stay, so a later Authenticate can sign in again without asking.
void DesktopGameServices::SignOut() {
    signedIn_ = false;
    screens_->Close();
}

std::optional<DesktopGameServices::Account> DesktopGameServices::LoadAccount() const {
    std::ifstream in(settings_.accountFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const Json kept = Json::parse(text.str(), nullptr, false);
    // Text that failed to parse is not an object either, so this covers a damaged file as well as
    // JSON of another shape.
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

void DesktopGameServices::ForgetAccount() {
    account_.reset();
    signedIn_ = false;
    // With an error code, remove does not throw, and a file that is already gone is no problem.
    std::error_code ignored;
    std::filesystem::remove(settings_.accountFile, ignored);
}

void DesktopGameServices::ReportProgress(const std::string& achievementId, double progress,
                                         std::function<void(bool)> done) {
    if (!signedIn_) {
        if (done) done(false);
        return;
    }
    Call("POST", PlayerPath() + "/achievements/" + PathPiece(achievementId),
         Json{{"progress", progress}}.dump(), [done = std::move(done)](const HttpResponse& response) {
             if (done) done(response.ok());
         });
}

void DesktopGameServices::LoadTopScores(const std::string& leaderboardId, int32_t rowCount,
                                        std::function<void(bool, const std::vector<std::string>&)> done) {
    if (!signedIn_) {
        if (done) done(false, {});
        return;
    }
    // Kept within 1 to 100: a request for 0 rows asks for 1, and one for 250 asks for 100.
    const int32_t count = rowCount < 1 ? 1 : (rowCount > 100 ? 100 : rowCount);
    Call("GET",
         PlayerPath() + "/leaderboards/" + PathPiece(leaderboardId) + "?count=" + std::to_string(count), {},
         [done = std::move(done)](const HttpResponse& response) {
             const auto body = Body(response);
             std::vector<std::string> texts;
             // An empty entries array is a success without rows; an answer lacking the array is a
             // failure.
             const bool valid = body && body->contains("entries") && (*body)["entries"].is_array();
             if (valid) {
                 for (const auto& entry : (*body)["entries"]) {
                     // An entry without a displayText still adds an empty string, so the rows
                     // after it keep their places.
                     if (entry.is_object()) texts.push_back(StringField(entry, "displayText"));
                 }
             }
             if (done) done(valid, texts);
         });
}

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

void DesktopGameServices::ShowAchievementsUI() {
    Call("GET", PlayerPath() + "/achievements?lang=" + PathPiece(settings_.language), {},
         [this](const HttpResponse& response) {
             const auto body = Body(response);
             if (!body || !body->contains("achievements") || !(*body)["achievements"].is_array()) {
                 screens_->ShowAchievements({}, Text(kUnreachable));
                 return;
             }
             std::vector<GameServicesScreens::AchievementRow> rows;
             for (const auto& a : (*body)["achievements"]) {
                 if (!a.is_object()) continue;
                 // The type is tested before get<bool>, which throws on a value that is not a
                 // boolean. A missing field, or a 1 in place of true, shows as locked.
                 const auto unlocked = a.find("unlocked");
                 rows.push_back({StringField(a, "name"), StringField(a, "description"),
                                 unlocked != a.end() && unlocked->is_boolean() && unlocked->get<bool>()});
             }
             screens_->ShowAchievements(rows, {});
         });
}

void DesktopGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
    Call("GET",
         PlayerPath() + "/leaderboards/" + PathPiece(leaderboardId) +
             "?count=" + std::to_string(GameServicesScreens::kScoreRows),
         {}, [this](const HttpResponse& response) {
             const auto body = Body(response);
             if (!body || !body->contains("entries") || !(*body)["entries"].is_array()) {
                 screens_->ShowLeaderboard({}, {}, std::nullopt, Text(kUnreachable));
                 return;
             }
             const std::string me = account_ ? account_->playerId : std::string();
             // Builds a row from one entry; a rank that is missing or not an integer becomes 0.
             const auto row = [&](const Json& e, bool mine) {
                 const auto rank = e.find("rank");
                 return GameServicesScreens::ScoreRow{
                     rank != e.end() && rank->is_number_integer() ? rank->get<int64_t>() : 0,
                     StringField(e, "name"), StringField(e, "displayText"), mine};
             };
             std::vector<GameServicesScreens::ScoreRow> top;
             for (const auto& e : (*body)["entries"]) {
                 if (e.is_object()) top.push_back(row(e, StringField(e, "playerId") == me));
             }
             // The player's own row comes from a separate "me" object, so it can be shown even
             // when the player is not among the top entries. It stays empty when the server sends
             // none.
             std::optional<GameServicesScreens::ScoreRow> mine;
             if (const auto it = body->find("me"); it != body->end() && it->is_object())
                 mine = row(*it, true);
             screens_->ShowLeaderboard(StringField(*body, "name"), top, mine,
                                       top.empty() ? Text(kNoScores) : "");
         });
}

std::string DesktopGameServices::ShownScreen() const {
    return screens_->Shown();
}

void DesktopGameServices::HandleBackKey(Input& input) {
    // The key matters only while a screen is shown; otherwise it is left for the game.
    if (ShownScreen().empty() || !input.GetKeyDown(Key::Escape)) return;
    screens_->Close();
    // Consumed so that the press that closes the screen does not also act in the game, which means
    // this has to run before the game reads its keys.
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
             // Tested before Body, which gives nothing for a 404 and would turn a new game into a
             // failure.
             if (response.answered && response.status == 404) {
                 if (done) done(true, game);  // a new saved game, empty until its first commit
                 return;
             }
             const auto body = Body(response);
             const auto version = body ? body->find("version") : Json::const_iterator();
             std::optional<std::vector<uint8_t>> data =
                 body ? FromBase64(StringField(*body, "data")) : std::nullopt;
             // The order matters: body is tested before its end() is taken, and version is
             // compared with the end before it is dereferenced. Data that can't be decoded fails
             // the opening, rather than passing for an empty game that the next commit would write
             // over.
             if (!body || version == body->end() || !version->is_number_integer() || !data) {
                 if (done) done(false, nullptr);
                 return;
             }
             game->version = version->get<int64_t>();
             game->data = std::move(*data);
             if (done) done(true, game);
         });
}

void DesktopGameServices::ReadSavedGame(const SavedGameHandle& game,
                                        std::function<void(bool, const std::vector<uint8_t>&)> done) {
    // Opening read the stored version already.
    const auto* opened = dynamic_cast<const DesktopSavedGame*>(game.get());
    // Answered from memory before returning, with no request. A null handle, or one of another
    // type, reports failure with no bytes.
    if (done) done(opened != nullptr, opened ? opened->data : std::vector<uint8_t>());
}

void DesktopGameServices::CommitSavedGame(const SavedGameHandle& game, int64_t playedTimeMilliseconds,
                                          const std::string& description, const std::vector<uint8_t>& bytes,
                                          std::function<void(bool)> done) {
    // The cast gives null for an empty handle or one of another type. It shares ownership, so the
    // game lives until the answer has updated its version, even if the caller lets go of the
    // handle.
    auto opened = std::dynamic_pointer_cast<DesktopSavedGame>(game);
    if (!signedIn_ || !opened) {
        if (done) done(false);
        return;
    }
    // baseVersion tells the server which stored version these bytes were built on. The bytes go as
    // Base64 because a JSON string can't hold arbitrary binary data.
    const Json body = {{"baseVersion", opened->version},
                       {"playedTimeMillis", playedTimeMilliseconds < 0 ? 0 : playedTimeMilliseconds},
                       {"description", description.substr(0, 200)},
                       {"data", Base64(bytes)}};
    Call("PUT", PlayerPath() + "/savedgames/" + PathPiece(opened->name), body.dump(),
         [opened, done = std::move(done)](const HttpResponse& response) {
             const auto answer = Body(response);
             if (answer) {
                 const auto version = answer->find("version");
                 // Lets the same handle be committed again: opened at version 4 and answered with
                 // 5, it sends 5 as its next base.
                 if (version != answer->end() && version->is_number_integer())
                     opened->version = version->get<int64_t>();
             }
             // Success needs a JSON object in the answer, so an ok status with an empty body
             // counts as a failure here, unlike in ReportScore.
             if (done) done(answer.has_value());
         });
}

// The outcome is not reported: the answer is ignored, and without a sign-in or a fitting handle
// nothing is sent.
void DesktopGameServices::DeleteSavedGame(const SavedGameHandle& game) {
    const auto* opened = dynamic_cast<const DesktopSavedGame*>(game.get());
    if (!signedIn_ || !opened) return;
    Call("DELETE", PlayerPath() + "/savedgames/" + PathPiece(opened->name), {}, [](const HttpResponse&) {});
}

}  // namespace engine
