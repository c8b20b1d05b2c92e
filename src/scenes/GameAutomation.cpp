#include "scenes/GameAutomation.h"

#include <cctype>

#include "game/GameController.h"
#include "game/IngameManager.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "resources/SoundPlayer.h"
#include "runner/PlayerController.h"
#include "services/AchivementManager.h"
#include "services/FirebaseManager.h"
#include "world/MapController.h"

namespace scenes {

using namespace pimoly;
using Json = engine::Automation::Json;

namespace {
std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Clips are files named by their ids in lower case; the dump names them by their ids.
std::string ClipId(const std::string& clip) {
    for (size_t i = 0; i < SoundPlayer::kSoundCount; ++i) {
        const std::string_view id = ToString(static_cast<SoundPlayer::Sound>(i));
        if (LowerCase(id) == clip) return std::string(id);
    }
    for (size_t i = 0; i < SoundPlayer::kBgmCount; ++i) {
        const std::string_view id = ToString(static_cast<SoundPlayer::BGM>(i));
        if (LowerCase(id) == clip) return std::string(id);
    }
    return clip;
}
}  // namespace

void RegisterGameAutomation(engine::Application& app) {
    auto& automation = app.automation();
    engine::AudioSystem* audio = &app.audio();
    automation.AddDumpKey("sounds", [audio] {
        Json names = Json::array();
        for (const auto& clip : audio->TakeRecordedEffects()) names.push_back(ClipId(clip));
        return names;
    });
    automation.AddDumpKey("music", [audio]() -> Json {
        const auto music = audio->CurrentMusic();
        return music ? Json(ClipId(*music)) : Json(nullptr);
    });
    // Keys of a subsystem that is not in the current scene read null.
    auto controller = [](auto read) {
        return [read]() -> Json {
            const GameController* gc = GameController::instance();
            return gc ? read(*gc) : Json(nullptr);
        };
    };
    automation.AddDumpKey(
        "status", controller([](const GameController& gc) { return Json(ToString(gc.GetStatus())); }));
    automation.AddDumpKey("ingameState", []() -> Json {
        const IngameManager* run = IngameManager::instance();
        return run ? Json(ToString(run->GetStatus())) : Json(nullptr);
    });
    automation.AddDumpKey("score", []() -> Json {
        const IngameManager* run = IngameManager::instance();
        return run ? Json(run->GetCurrentScore()) : Json(nullptr);
    });
    automation.AddDumpKey("bestScore",
                          controller([](const GameController& gc) { return Json(gc.bestScore()); }));
    automation.AddDumpKey("bestBlock",
                          controller([](const GameController& gc) { return Json(gc.bestblockIndex()); }));
    automation.AddDumpKey("coins", controller([](const GameController& gc) { return Json(gc.GetMyCoin()); }));
    automation.AddDumpKey("retryCnt", controller([](const GameController& gc) { return Json(gc.retryCnt); }));
    automation.AddDumpKey("shield",
                          controller([](const GameController& gc) { return Json(gc.isEquipShield); }));
    automation.AddDumpKey(
        "skin", controller([](const GameController& gc) { return Json(ToString(gc.curSkinType)); }));
    automation.AddDumpKey("owned", controller([](const GameController& gc) {
                              Json owned = Json::array();
                              if (gc.purchaseInfo) {
                                  for (const auto& [name, isOwned] : *gc.purchaseInfo) {
                                      if (isOwned) owned.push_back(name);
                                  }
                              }
                              return owned;
                          }));
    automation.AddDumpKey("runner", controller([](const GameController& gc) -> Json {
                              const PlayerController* p = gc.m_Player.get();
                              if (!p) return nullptr;
                              const auto position = p->gameObject().localPosition();
                              Json runner = Json::object();
                              runner["state"] = ToString(p->curState);
                              runner["aniState"] = ToString(p->curAniState);
                              runner["character"] = ToString(p->curCharacterName);
                              runner["x"] = position.x;
                              runner["y"] = position.y;
                              runner["landY"] = p->landY;
                              runner["jumpCount"] = p->jumpCount;
                              runner["mirn"] = p->isMirnMode;
                              runner["power"] = p->isPowerMode;
                              runner["invincible"] = p->isInvincibleMode;
                              return runner;
                          }));
    automation.AddDumpKey("map", []() -> Json {
        const MapController* map = MapController::instance();
        if (!map) return nullptr;
        const IngameManager* run = IngameManager::instance();
        Json out = Json::object();
        out["loop"] = map->GetLoopCount();
        out["difficulty"] = run ? Json(run->difficultyLevel) : Json(nullptr);
        out["layout"] = map->randomValue;
        out["mode"] = ToString(map->curMapmode);
        return out;
    });
    automation.AddDumpKey("analytics", []() -> Json {
        Json events = Json::array();
        if (auto* analytics = FirebaseManager::instance()) {
            for (const auto& e : analytics->TakeSentEvents()) {
                events.push_back(Json{{"name", e.name}, {"button_click", e.button_click}});
            }
        }
        return events;
    });
    automation.AddDumpKey("reports", []() -> Json {
        auto* services = AchivementManager::instance();
        return services ? Json(services->TakeReports()) : Json::array();
    });
}

}  // namespace scenes
