/*
 * Answers the JSON requests under /v1 by turning each one into a call on the store and the result
 * into a JSON reply. Register ties the URL patterns to the handlers, whose regex captures supply
 * the player id and the item's name. Creating a player needs no token; the other handlers call
 * Authorize before they look at anything else, and return at once when it has already answered
 * 401. They then check the path and the body, touch the store, and reply through Reply or Fail.
 * Achievements and leaderboards must exist in the console definitions before the store is asked to
 * record or list anything for them.
 */
#include "GameServicesApi.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Crypto.h"

namespace pimoly::server {
namespace {

using nlohmann::json;

// Counted before hex encoding: 32 random bytes travel as 64 digits. BearerToken checks for exactly
// twice this length, so changing it makes tokens issued earlier unusable.
constexpr size_t kTokenBytes = 32;
// Counted in code points, as is kDescriptionMax, while kSavedGameNameMax counts bytes. The error
// messages spell these limits out as digits, so both must change together.
constexpr size_t kPlayerNameMax = 40;
constexpr size_t kSavedGameNameMax = 100;
constexpr size_t kDescriptionMax = 200;
constexpr int kLeaderboardDefaultCount = 10;
constexpr int kLeaderboardMaxCount = 100;

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // With the replace handler, a string that is not valid UTF-8 is written with replacement
    // characters; the default handler would throw and turn the reply into a 500.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}

// Returns void so that a handler can write "return Fail(...)" and leave in one statement.
void Fail(httplib::Response& res, int status, const std::string& text) {
    Reply(res, status, {{"error", text}});
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 are those that start a
// character. "é" is C3 A9: C3 counts, A9 does not, giving 1. The text is not checked for being
// well formed.
size_t CodePoints(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++count;
    return count;
}

std::string NowIso8601() {
    const auto now = std::chrono::system_clock::now();
    // The remainder after whole seconds: 1500 ms since the epoch gives 500 here, while the 1 goes
    // into the seconds below.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // The _r form fills a local struct; plain gmtime shares one static buffer, which requests on
    // different worker threads would overwrite.
    gmtime_r(&seconds, &utc);
    char text[80];
    // The zero-padded fields have fixed widths, so these UTC texts sort in time order when
    // compared as plain strings.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// The request body as an object; a reason in `error` when it is not one.
std::optional<json> ParseBody(const httplib::Request& req, std::string& error) {
    // The false turns exceptions off: malformed or empty input comes back as a discarded value,
    // which the next check catches. Valid JSON of another kind, such as [] or 5, is refused there
    // too.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        error = "the body must be a JSON object";
        return std::nullopt;
    }
    return body;
}

// Field readers: each leaves a reason in `error` when the field is missing or of the wrong type.
std::optional<int64_t> IntegerField(const json& body, const char* key, std::string& error) {
    const auto it = body.find(key);
    if (it == body.end()) {
        error = std::string("missing \"") + key + "\"";
    } else if (it->is_number_integer() &&
               (!it->is_number_unsigned() ||
                it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
        // The parser keeps non-negative integers as unsigned, so the bound above stops large ones
        // from wrapping to negative: 9223372036854775807 gets here, 9223372036854775808 gets the
        // error. 5.0 is a floating-point value to the parser and is refused as well.
        return it->get<int64_t>();
    } else {
        error = std::string("\"") + key + "\" must be a 64-bit integer";
    }
    return std::nullopt;
}

// Takes whole and fractional numbers alike, so 50 and 50.5 both pass. The range is left to the
// caller.
std::optional<double> NumberField(const json& body, const char* key, std::string& error) {
    const auto it = body.find(key);
    if (it == body.end()) {
        error = std::string("missing \"") + key + "\"";
        return std::nullopt;
    }
    if (!it->is_number()) {
        error = std::string("\"") + key + "\" must be a number";
        return std::nullopt;
    }
    return it->get<double>();
}

std::optional<std::string> TextField(const json& body, const char* key, std::string& error) {
    const auto it = body.find(key);
    if (it == body.end()) {
        error = std::string("missing \"") + key + "\"";
        return std::nullopt;
    }
    // An explicit null counts as the wrong type, not as a missing field. Empty text passes;
    // callers that need more must check it themselves.
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be text";
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Bounds the length in characters, so 40 accented letters fit although they take 80 bytes.
bool ValidPlayerName(std::string_view name) {
    if (name.empty() || CodePoints(name) > kPlayerNameMax) return false;
    // The cast matters: where char is signed, the bytes of non-ASCII letters are negative and
    // would be refused as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// Permits ASCII characters alone, so the byte count is also the character count. The three
// saved-game handlers share this rule, so a name that can be stored can also be read and deleted.
bool ValidSavedGameName(std::string_view name) {
    if (name.empty() || name.size() > kSavedGameNameMax) return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A bearer token as this server issues them: 64 lower-case hex digits.
std::optional<std::string> BearerToken(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view kScheme = "bearer ";
    // Covers a missing header, which reads as empty text, and keeps the loop below from indexing
    // past the end.
    if (header.size() <= kScheme.size()) return std::nullopt;
    // The scheme name is case-insensitive in HTTP. The header's letters are lowered before
    // comparing, so kScheme itself must stay in lower case.
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return std::nullopt;
    std::string token = header.substr(kScheme.size());
    // The rest of the header must be the token and nothing more: a second space after the scheme
    // leaves 65 characters and is refused.
    if (token.size() != kTokenBytes * 2) return std::nullopt;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return token;
}

std::string DefaultPlayerName(const std::string& playerId) {
    // The id is "p_" and hex digits; four decimal digits drawn from them read better than hex.
    uint32_t value = 0;
    // Skips the "p_" and takes eight hex digits, the most a uint32_t can hold. The id must have at
    // least two characters, or substr throws.
    const std::string_view hex = std::string_view(playerId).substr(2, 8);
    std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    char name[16];
    // An id starting p_0001e240 gives 123456, whose last four digits make "Player 3456". Small
    // remainders are padded, 42 becoming "Player 0042". Different players can end up with the same
    // name.
    std::snprintf(name, sizeof name, "Player %04u", static_cast<unsigned>(value % 10000));
    return name;
}

const char* ResolutionName(Store::Resolution resolution) {
    switch (resolution) {
        case Store::Resolution::Committed:
            return "committed";
        case Store::Resolution::Incoming:
            return "incoming";
        case Store::Resolution::Stored:
            return "stored";
    }
    // Reached just for a value outside the named cases. With no default label, compilers can warn
    // when a new Resolution is not handled above.
    return "stored";
}

// The part shared by the leaderboard's entries and the caller's own "me" row; GetLeaderboard adds
// the id and name to the entries.
json RankedJson(const Store::Ranked& row) {
    return {{"rank", row.rank}, {"score", row.score}, {"displayText", std::to_string(row.score)}};
}

// The group becomes matches[1] in the handlers, and a group in an appended suffix becomes
// matches[2]. Adding another group here would shift both.
constexpr const char* kPlayer = R"(/v1/players/([^/]+))";

}  // namespace

void GameServicesApi::Register(httplib::Server& http) {
    using Handler = void (GameServicesApi::*)(const httplib::Request&, httplib::Response&);
    // Wraps a member function as a plain callback. The callbacks keep this, so the object, and the
    // store and console it refers to, must outlive the server's handling of requests.
    auto bind = [this](Handler handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            (this->*handler)(req, res);
        };
    };
    const std::string player = kPlayer;
    http.Post("/v1/players", bind(&GameServicesApi::CreatePlayer));
    http.Get(player, bind(&GameServicesApi::GetPlayer));
    http.Get(player + "/achievements", bind(&GameServicesApi::ListAchievements));
    http.Post(player + "/achievements/([^/]+)", bind(&GameServicesApi::ReportAchievement));
    http.Post(player + "/leaderboards/([^/]+)/scores", bind(&GameServicesApi::ReportScore));
    http.Get(player + "/leaderboards/([^/]+)", bind(&GameServicesApi::GetLeaderboard));
    http.Get(player + "/savedgames/([^/]+)", bind(&GameServicesApi::GetSavedGame));
    http.Put(player + "/savedgames/([^/]+)", bind(&GameServicesApi::PutSavedGame));
    http.Delete(player + "/savedgames/([^/]+)", bind(&GameServicesApi::DeleteSavedGame));
}

// On false the 401 is already written, so the caller must return without touching the response.
bool GameServicesApi::Authorize(const httplib::Request& req, httplib::Response& res,
                                const std::string& playerId) {
    const auto token = BearerToken(req);
    // The same answer for no token, an unknown one and another player's: nothing tells which ids exist.
    if (!token || store_.PlayerIdForToken(Sha256Hex(*token)) != playerId) {
        res.set_header("WWW-Authenticate", "Bearer");
        Fail(res, 401, "a valid bearer token of this player is required");
        return false;
    }
    return true;
}

void GameServicesApi::CreatePlayer(const httplib::Request& req, httplib::Response& res) {
    std::string error;
    const auto body = ParseBody(req, error);
    if (!body) return Fail(res, 400, error);
    // Stays empty when the client sends no name, which selects the default one. A name that is
    // present but invalid is an error and does not fall back. The smallest accepted body is {}.
    std::optional<std::string> name;
    if (body->contains("name")) {
        name = TextField(*body, "name", error);
        if (!name) return Fail(res, 400, error);
        if (!ValidPlayerName(*name))
            return Fail(res, 400, "\"name\" must be 1 to 40 characters without control characters");
    }
    // Ids and tokens are random; a collision only costs another draw.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Built in two steps because the default name is computed from the id. Both the id and the
        // token are drawn afresh on each attempt.
        const Store::Player created{"p_" + RandomHex(8), {}};
        const Store::Player player{created.id, name ? *name : DefaultPlayerName(created.id)};
        // The store receives the hash alone, so this reply is the one chance for the client to
        // learn the token.
        const std::string token = RandomHex(kTokenBytes);
        if (store_.CreatePlayer(player, Sha256Hex(token), NowIso8601()))
            return Reply(res, 201, {{"playerId", player.id}, {"token", token}, {"name", player.name}});
    }
    Fail(res, 500, "could not create a player");
}

void GameServicesApi::GetPlayer(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    // A valid token does not replace this check: the lookup can still come back empty, and the
    // result is dereferenced below.
    const auto player = store_.FindPlayer(playerId);
    if (!player) return Fail(res, 404, "no such player");
    Reply(res, 200, {{"playerId", player->id}, {"name", player->name}});
}

void GameServicesApi::ListAchievements(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const std::string language = req.get_param_value("lang");
    const auto states = store_.Achievements(playerId);
    json list = json::array();
    // The console definitions decide which achievements appear and in what order. Stored progress
    // for an id no longer defined there is left out.
    for (const auto& achievement : console_.achievements) {
        Store::Achievement state;
        // Without a stored entry, the default-constructed state is reported, so untouched
        // achievements are listed too.
        if (auto it = states.find(achievement.id); it != states.end()) state = it->second;
        list.push_back({{"id", achievement.id},
                        {"name", achievement.name.In(language)},
                        {"description", achievement.description.In(language)},
                        {"progress", state.progress},
                        {"unlocked", state.unlocked}});
    }
    Reply(res, 200, {{"achievements", std::move(list)}});
}

void GameServicesApi::ReportAchievement(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const auto* achievement = console_.FindAchievement(req.matches[2].str());
    if (!achievement) return Fail(res, 404, "no such achievement");
    std::string error;
    const auto body = ParseBody(req, error);
    if (!body) return Fail(res, 400, error);
    const auto progress = NumberField(*body, "progress", error);
    if (!progress) return Fail(res, 400, error);
    // Both ends are allowed. Written as a negation so that a NaN, which fails both comparisons,
    // would be refused too.
    if (!(*progress >= 0 && *progress <= 100))
        return Fail(res, 400, "\"progress\" must be between 0 and 100");
    const auto state = store_.ReportAchievement(playerId, achievement->id, *progress);
    // Reports the state the store returned instead of echoing the progress sent.
    Reply(res, 200, {{"id", achievement->id}, {"progress", state.progress}, {"unlocked", state.unlocked}});
}

void GameServicesApi::ReportScore(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const auto* leaderboard = console_.FindLeaderboard(req.matches[2].str());
    if (!leaderboard) return Fail(res, 404, "no such leaderboard");
    std::string error;
    const auto body = ParseBody(req, error);
    if (!body) return Fail(res, 400, error);
    // Whole numbers alone: 12.5 is refused, while a negative score is passed on.
    const auto score = IntegerField(*body, "score", error);
    if (!score) return Fail(res, 400, error);
    const auto report = store_.ReportScore(leaderboard->id, playerId, *score);
    Reply(res, 200, {{"best", report.best}, {"improved", report.improved}});
}

void GameServicesApi::GetLeaderboard(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const auto* leaderboard = console_.FindLeaderboard(req.matches[2].str());
    if (!leaderboard) return Fail(res, 404, "no such leaderboard");
    int count = kLeaderboardDefaultCount;
    if (req.has_param("count")) {
        const std::string text = req.get_param_value("count");
        // The parse must consume the entire text, so "10x", "+5" and " 5" are refused, as are 0
        // and 101 by range. A bad count is an error and never quietly becomes the default.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || count < 1 ||
            count > kLeaderboardMaxCount)
            return Fail(res, 400, "\"count\" must be a whole number from 1 to 100");
    }
    json entries = json::array();
    for (const auto& row : store_.TopScores(leaderboard->id, count)) {
        json entry = RankedJson(row);
        entry["playerId"] = row.playerId;
        entry["name"] = row.name;
        entries.push_back(std::move(entry));
    }
    // Asked for separately, so a caller ranked 57th still sees their own row with count=3. Without
    // a score, "me" is null.
    const auto me = store_.PlayerScore(leaderboard->id, playerId);
    Reply(res, 200,
          {{"name", leaderboard->name.In(req.get_param_value("lang"))},
           {"entries", std::move(entries)},
           {"me", me ? RankedJson(*me) : json(nullptr)}});
}

void GameServicesApi::GetSavedGame(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const std::string name = req.matches[2];
    if (!ValidSavedGameName(name))
        return Fail(res, 400, "a saved game's name is 1 to 100 of A-Z a-z 0-9 _ . -");
    const auto game = store_.LoadSavedGame(playerId, name);
    if (!game) return Fail(res, 404, "no such saved game");
    // The stored data is raw bytes, which a JSON string cannot carry as they are, hence the
    // base64.
    Reply(res, 200,
          {{"name", game->name},
           {"version", game->version},
           {"playedTimeMillis", game->playedTimeMillis},
           {"description", game->description},
           {"data", Base64Encode(game->data)},
           {"modified", game->modified}});
}

void GameServicesApi::PutSavedGame(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    Store::SavedGame incoming;
    incoming.name = req.matches[2];
    if (!ValidSavedGameName(incoming.name))
        return Fail(res, 400, "a saved game's name is 1 to 100 of A-Z a-z 0-9 _ . -");
    std::string error;
    const auto body = ParseBody(req, error);
    if (!body) return Fail(res, 400, error);
    // The version the client's copy was based on. It goes to the store beside the new game, and
    // incoming.version is not set here.
    const auto baseVersion = IntegerField(*body, "baseVersion", error);
    if (!baseVersion) return Fail(res, 400, error);
    const auto played = IntegerField(*body, "playedTimeMillis", error);
    if (!played) return Fail(res, 400, error);
    const auto description = TextField(*body, "description", error);
    if (!description) return Fail(res, 400, error);
    const auto data = TextField(*body, "data", error);
    if (!data) return Fail(res, 400, error);
    if (*baseVersion < 0) return Fail(res, 400, "\"baseVersion\" must not be negative");
    if (*played < 0) return Fail(res, 400, "\"playedTimeMillis\" must not be negative");
    if (CodePoints(*description) > kDescriptionMax)
        return Fail(res, 400, "\"description\" must be at most 200 characters");
    // Base64 spends 4 characters on 3 bytes, so a body limit of 1048576 leaves room for less than
    // 786432 bytes of saved data.
    auto bytes = Base64Decode(*data);
    if (!bytes) return Fail(res, 400, "\"data\" must be base64");
    incoming.playedTimeMillis = *played;
    incoming.description = *description;
    incoming.data = std::move(*bytes);
    // Stamped from the server's clock, so the times do not depend on how a player's device is set.
    incoming.modified = NowIso8601();

    const auto commit = store_.CommitSavedGame(playerId, incoming, *baseVersion);
    const auto& stored = commit.stored;
    // The status is 200 whichever copy won, so the client must read "resolved". The reply
    // describes the stored copy without its data; a client that needs those bytes has to GET them.
    Reply(res, 200,
          {{"name", stored.name},
           {"version", stored.version},
           {"playedTimeMillis", stored.playedTimeMillis},
           {"description", stored.description},
           {"modified", stored.modified},
           {"resolved", ResolutionName(commit.resolved)}});
}

void GameServicesApi::DeleteSavedGame(const httplib::Request& req, httplib::Response& res) {
    const std::string playerId = req.matches[1];
    if (!Authorize(req, res, playerId)) return;
    const std::string name = req.matches[2];
    if (!ValidSavedGameName(name))
        return Fail(res, 400, "a saved game's name is 1 to 100 of A-Z a-z 0-9 _ . -");
    if (!store_.DeleteSavedGame(playerId, name)) return Fail(res, 404, "no such saved game");
    // 204 means there is no content, so no JSON body is set here.
    res.status = 204;
}

}  // namespace pimoly::server
