#pragma once

#include <string>

#include "Console.h"
#include "Store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pimoly::server {

// The /v1 JSON API: players, achievements, leaderboards and saved games. Every route under
// /v1/players/{id}/ needs that player's bearer token.
class GameServicesApi {
  public:
    GameServicesApi(Store& store, const Console& console) : store_(store), console_(console) {}
    void Register(httplib::Server& http);

  private:
    // True when the request carries the token of playerId; otherwise answers 401.
    bool Authorize(const httplib::Request& req, httplib::Response& res, const std::string& playerId);

    void CreatePlayer(const httplib::Request& req, httplib::Response& res);
    void GetPlayer(const httplib::Request& req, httplib::Response& res);
    void ListAchievements(const httplib::Request& req, httplib::Response& res);
    void ReportAchievement(const httplib::Request& req, httplib::Response& res);
    void ReportScore(const httplib::Request& req, httplib::Response& res);
    void GetLeaderboard(const httplib::Request& req, httplib::Response& res);
    void GetSavedGame(const httplib::Request& req, httplib::Response& res);
    void PutSavedGame(const httplib::Request& req, httplib::Response& res);
    void DeleteSavedGame(const httplib::Request& req, httplib::Response& res);

    Store& store_;
    const Console& console_;
};

}  // namespace pimoly::server
