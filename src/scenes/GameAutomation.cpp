/*
 * Describes the running game as JSON by registering, key by key, the functions that read its state
 * when a dump is made. Managers are looked up through their instances and screens through the
 * current world at the moment of reading, so registration needs no loaded scene and the keys
 * follow scene changes; only the audio system is held by pointer. Most keys read the present
 * state, while the sounds, urls, analytics and reports keys take what has gathered since the
 * previous dump. The helpers ahead of the registration turn clips, popups and labels into dump
 * values.
 */
#include "scenes/GameAutomation.h"

#include <cctype>
#include <filesystem>

#include "dailybonus/DailyBonusManager.h"
#include "game/GameController.h"
#include "game/IngameManager.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/SoundPlayer.h"
#include "runner/PlayerController.h"
#include "screens/UI_DailyBonus.h"
#include "screens/UI_Ingame.h"
#include "screens/UI_Main.h"
#include "screens/UI_Result.h"
#include "services/AchivementManager.h"
#include "services/FirebaseManager.h"
#include "services/OurgamesScrollList.h"
#include "services/SCI_OurgameInfo.h"
#include "ui/UIController.h"
#include "world/MapController.h"

namespace scenes {

using namespace pimoly;
using Json = engine::Automation::Json;

namespace {
std::string LowerCase(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char is required: std::tolower is undefined for a negative value other
    // than EOF, which a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Clips are files named by their ids in lower case; the dump names them by their ids.
std::string ClipId(const std::string& clip) {
    // The clip has to arrive as the bare name, without folder or extension. "ui_btn_common"
    // matches the id whose lower-case form is the same, while "sound/ui_btn_common.wav" would
    // match nothing. The lower-casing has to agree with the one SoundPlayer uses to build its file
    // names.
    for (size_t i = 0; i < SoundPlayer::kSoundCount; ++i) {
        // The index can be cast straight to an id because the enumerators have no explicit values:
        // they run from 0 to kSoundCount - 1, in the order of the name table.
        const std::string_view id = ToString(static_cast<SoundPlayer::Sound>(i));
        if (LowerCase(id) == clip) return std::string(id);
    }
    for (size_t i = 0; i < SoundPlayer::kBgmCount; ++i) {
        const std::string_view id = ToString(static_cast<SoundPlayer::BGM>(i));
        if (LowerCase(id) == clip) return std::string(id);
    }
    // A clip that belongs to neither enumeration keeps its own name, so it still appears in the
    // dump.
    return clip;
}
// The screen controller if the scene has one; its own lookup would make one, and a dump must change nothing.
const UIController* ShownUi() {
    // The lookup goes by the object's name, so renaming that object in a scene would leave
    // "screens" and "popups" as empty arrays.
    auto* world = engine::World::Current();
    auto* object = world ? world->Find("UIController") : nullptr;
    return object ? object->GetComponent<UIController>() : nullptr;
}

// Popup panels are named "popup_..." or "obj_popup_..." (the bare "obj_popup" is a backdrop).
void CollectShownPopups(const engine::GameObject& object, Json& names) {
    // Walks the tree depth first, so a popup is listed before the popups nested in it. The object
    // passed in is only the root: neither its name nor its active state is tested.
    for (auto* child : object.children()) {
        // An inactive child is skipped with everything below it. This is why the child's own flag
        // is enough here, provided the root itself is shown.
        if (!child->activeSelf()) continue;
        const std::string& name = child->name();
        // A match at position 0 means "starts with". "obj_popup" lacks the last underscore and is
        // not listed, but its children are still searched by the next line.
        if (name.rfind("popup_", 0) == 0 || (name.rfind("obj_popup_", 0) == 0)) names.push_back(name);
        CollectShownPopups(*child, names);
    }
}

// A shown label's text; null when it is missing or hidden.
Json LabelText(const engine::Text* label) {
    // A label that is shown but blank gives an empty string, so a reader can tell it from a hidden
    // one, which gives null.
    if (!label || !label->gameObject().activeInHierarchy()) return nullptr;
    return label->text();
}
}  // namespace

void RegisterGameAutomation(engine::Application& app) {
    // Start-up reads the save file: a recorded session carries it, so its replay begins from the same one.
    app.AddStartingDataFile(std::filesystem::path(SaveLoad::SavePath()).filename().string());
    auto& automation = app.automation();
    // Only dumps read the records of what happened since the previous dump: every dump of a headless run,
    // a window's final one. A window played without them keeps just their latest entries.
    const engine::AppOptions& options = app.options();
    automation.SetKeepsRecords(options.headless || !options.finalDump.empty());
    // The engine's keys first, then the game's, then what the services and the platform add.
    automation.SetDumpKeyOrder({"frame",  "time",        "realTime",       "timeScale", "scene",
                                "status", "ingameState", "score",          "bestScore", "bestBlock",
                                "coins",  "retryCnt",    "shield",         "skin",      "owned",
                                "runner", "map",         "screens",        "popups",    "gameList",
                                "dialog", "signedIn",    "servicesScreen", "houseAd",   "dailyBonus",
                                "sounds", "music",       "analytics",      "urls",      "reports"});
    // Copied into the callbacks as a pointer because they outlive this function. The audio system
    // has to stay alive for as long as dumps can be made.
    engine::AudioSystem* audio = &app.audio();
    automation.AddDumpKey("sounds", [audio] {
        Json names = Json::array();
        // Taking the effects empties the record, so an effect is reported by one dump and not
        // repeated by the next.
        for (const auto& clip : audio->TakeRecordedEffects()) names.push_back(ClipId(clip));
        return names;
    });
    automation.AddDumpKey("music", [audio]() -> Json {
        // Unlike the effects this is a state, not a record: a track that stays current appears in
        // dump after dump.
        const auto music = audio->CurrentMusic();
        return music ? Json(ClipId(*music)) : Json(nullptr);
    });
    // Keys of a subsystem that is not in the current scene read null.
    auto controller = [](auto read) {
        // The wrapper copies the reader into the function it returns and asks for the controller
        // on each call. Fetching the instance out here instead would freeze whatever existed at
        // registration. Readers have to return Json, so that both results of the choice have one
        // type.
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
                              // Without purchase data the array is empty; null is left to mean
                              // that there is no controller. Names stored with a false flag are
                              // left out.
                              if (gc.purchaseInfo) {
                                  for (const auto& [name, isOwned] : *gc.purchaseInfo) {
                                      if (isOwned) owned.push_back(name);
                                  }
                              }
                              return owned;
                          }));
    automation.AddDumpKey("runner", controller([](const GameController& gc) -> Json {
                              const PlayerController* p = gc.m_Player.get();
                              // Null here covers a controller whose runner is not set, as well as
                              // the missing controller handled by the wrapper.
                              if (!p) return nullptr;
                              // Local coordinates, to match landY, which is a local height too. At
                              // the top of a later jump y is -0.1 over a landY of -2.14, a height
                              // of 2.04; a world position could not be compared this way.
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
    // The return type is spelled out because the body returns both nullptr and a Json object,
    // which could not be deduced as one type.
    automation.AddDumpKey("map", []() -> Json {
        const MapController* map = MapController::instance();
        if (!map) return nullptr;
        const IngameManager* run = IngameManager::instance();
        Json out = Json::object();
        out["loop"] = map->GetLoopCount();
        // The difficulty belongs to the run, not to the map, so it alone reads null when there is
        // a map without a run.
        out["difficulty"] = run ? Json(run->difficultyLevel) : Json(nullptr);
        out["layout"] = map->randomValue;
        out["mode"] = ToString(map->curMapmode);
        return out;
    });
    automation.AddDumpKey("screens", []() -> Json {
        Json names = Json::array();
        auto* ui = ShownUi();
        if (!ui) return names;
        // Entries can be empty references, hence the test before use. Activity is checked through
        // all parents, so a screen that is on inside a hidden parent is not listed.
        for (const auto& screen : ui->obj_uis)
            if (screen && screen->activeInHierarchy()) names.push_back(screen->name());
        // The shop is held outside the list of screens and is appended last.
        if (ui->obj_shop && ui->obj_shop->activeInHierarchy()) names.push_back(ui->obj_shop->name());
        return names;
    });
    automation.AddDumpKey("popups", []() -> Json {
        Json names = Json::array();
        if (auto* ui = ShownUi()) CollectShownPopups(ui->gameObject(), names);
        return names;
    });
    // The game list's rows while its popup is open: what each shows and the path of its reward button.
    automation.AddDumpKey("gameList", []() -> Json {
        auto* world = engine::World::Current();
        const UI_Main* menu = world ? world->FindObjectOfType<UI_Main>() : nullptr;
        const auto* popup = menu ? menu->obj_popup_list.get() : nullptr;
        const OurgamesScrollList* list = menu ? menu->scrOurgames.get() : nullptr;
        // Null means the list is not open; an open list without rows gives an empty array.
        if (!popup || !popup->activeInHierarchy() || !list) return nullptr;
        Json rows = Json::array();
        for (const auto& item : list->obj_curList) {
            const auto* object = item.get();
            const auto* row = object ? object->GetComponent<SCI_OurgameInfo>() : nullptr;
            // Entries whose object is gone or carries no row component are skipped, so a position
            // in the dump may differ from the position in the list. The "item" name identifies the
            // row.
            if (!row) continue;
            const auto* button = row->btn_reward.get();
            const bool buttonShown = button && button->gameObject().activeInHierarchy();
            rows.push_back(Json{{"item", object->name()},
                                {"name", row->gamesInfo.name},
                                {"state", ToString(row->currentType)},
                                {"banner", row->bannerShown()},
                                {"button", buttonShown ? Json(button->gameObject().Path()) : Json(nullptr)}});
        }
        return rows;
    });
    automation.AddDumpKey("dialog", []() -> Json {
        auto* device = engine::Services::device();
        // Null stands both for no device service and for no open dialog.
        const auto* dialog = device ? device->OpenDialog() : nullptr;
        if (!dialog) return nullptr;
        return Json{{"title", dialog->title}, {"message", dialog->message}, {"buttons", dialog->buttons}};
    });
    automation.AddDumpKey("signedIn", []() -> Json {
        auto* services = AchivementManager::instance();
        return services ? Json(services->IsAuthenticated()) : Json(nullptr);
    });
    automation.AddDumpKey("dailyBonus", controller([](const GameController& gc) -> Json {
                              // Evaluated once, so "available" and "firstPlay" describe the same
                              // moment. Either the controller's own flag or the evaluated state is
                              // enough to make "firstPlay" true.
                              const auto state = gc.EvaluateDailyBonus();
                              // The phase belongs to the bonus run's scene; elsewhere it reads null.
                              const DailyBonusManager* run = DailyBonusManager::instance();
                              return Json{{"available", state.available},
                                          {"firstPlay", gc.BonusFirstPlay || state.firstPlay},
                                          {"phase", run ? Json(ToString(run->GetStatus())) : Json(nullptr)}};
                          }));
    automation.AddDumpKey("labels", []() -> Json {
        // A screen that is not found adds no keys, whereas a hidden label of a found screen adds
        // null. Screens share some keys and the last one written wins: if the HUD gives "coins" as
        // "12" and the result screen's coin label is hidden, "coins" ends up null. The order of
        // these blocks therefore matters.
        Json labels = Json::object();
        auto* world = engine::World::Current();
        if (!world) return labels;
        if (auto* hud = world->FindObjectOfType<UI_Ingame>()) {
            labels["score"] = LabelText(hud->txt_score.get());
            labels["best"] = LabelText(hud->txt_bestScore.get());
            labels["coins"] = LabelText(hud->txt_coin.get());
            const int digit = hud->ShownCountdownDigit();
            // Digits from 1 up are written as numbers; 0 or less becomes null, so a countdown of 3
            // reads 3 and a finished one does not read 0.
            labels["countdown"] = digit > 0 ? Json(digit) : Json(nullptr);
        }
        if (auto* result = world->FindObjectOfType<UI_Result>()) {
            labels["score"] = LabelText(result->txt_score.get());
            labels["coins"] = LabelText(result->txt_coin.get());
            labels["bonusCoins"] = LabelText(result->txt_bonusCoin.get());
        }
        if (auto* daily = world->FindObjectOfType<UI_DailyBonus>()) {
            labels["dailyRunTime"] = LabelText(daily->txt_time.get());
            labels["dailyRunCoins"] = LabelText(daily->txt_coin.get());
        }
        if (auto* menu = world->FindObjectOfType<UI_Main>()) {
            labels["coins"] = LabelText(menu->txt_coin.get());
            labels["dailyBonusTime"] = LabelText(menu->txt_mirnTime.get());
        }
        return labels;
    });
    automation.AddDumpKey("urls", []() -> Json {
        auto* device = engine::Services::device();
        // Records of past events fall back to an empty array when their source is missing, not to
        // null as states do, so a reader can always loop over them.
        return device ? Json(device->TakeOpenedUrls()) : Json::array();
    });
    automation.AddDumpKey("analytics", []() -> Json {
        Json events = Json::array();
        if (auto* analytics = FirebaseManager::instance()) {
            // Taking the events clears them for the next dump. Just the name and the clicked
            // button are carried over into the JSON.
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
