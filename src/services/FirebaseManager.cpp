/*
 * Turns button taps into analytics records kept both in a log file and in memory. Initialize must
 * run before events are reported, since it sets the isReady flag that AnalyticsAddEvent checks
 * first. An accepted event is written as one JSON line and then added to sent_, which
 * TakeSentEvents empties. The two ToString tables supply the text for both copies.
 */
#include "services/FirebaseManager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/Paths.h"

namespace pimoly {

namespace {
std::string LogPath() {
    return engine::Paths::DataDir() + "/analytics.jsonl";
}
}  // namespace

void FirebaseManager::Awake() {
    if (!s_instance) s_instance = this;
}

// Opening in append mode creates a missing file and leaves earlier lines untouched. isInitialized
// records that the check ran, even when the open fails and isReady stays false.
void FirebaseManager::Initialize() {
    isInitialized = true;
    std::ofstream log(LogPath(), std::ios::app);
    isReady = static_cast<bool>(log);
}

// SHOP with shop_fox_buy gives the name "PM_SCENE_SHOP" and the button_click "shop_fox_buy".
void FirebaseManager::AnalyticsAddEvent(SceneViewType s_type, EventType e_type) {
    if (!isReady) return;  // reports fail silently
    SentEvent event{std::string("PM_SCENE_") + ToString(s_type), ToString(e_type)};
    // The ordered variant writes keys in insertion order, so "name" comes before "button_click" on
    // each line.
    nlohmann::ordered_json line;
    line["name"] = event.name;
    line["button_click"] = event.button_click;
    std::ofstream log(LogPath(), std::ios::app);
    if (log) log << line.dump() << "\n";
    // Comes last because the move empties the event. It runs even if this open of the log failed,
    // so sent_ can hold an event that the file lacks.
    sent_.Add(std::move(event));
}

std::vector<FirebaseManager::SentEvent> FirebaseManager::TakeSentEvents() {
    std::vector<SentEvent> events = sent_.entries();
    sent_.Clear();
    return events;
}

const char* FirebaseManager::ToString(SceneViewType type) {
    // Indexed by enum value: the order here must match SceneViewType, and a new value needs its
    // entry at the same position.
    static const char* const names[] = {"HOME",           "INGAME",  "CONTINUE", "PAUSE",      "GAMEOVER",
                                        "GAMEOVER_SHARE", "SETTING", "SHOP",     "DAILY_MIRN", "OUR_GAMES"};
    // A negative value becomes a huge size_t, so the single upper-bound test covers both ends and
    // yields "".
    const auto i = static_cast<size_t>(type);
    return i < std::size(names) ? names[i] : "";
}

const char* FirebaseManager::ToString(EventType type) {
    // Follows EventType by position, from none at 0 to shop_fox_buy at 31.
    static const char* const names[] = {"none",
                                        "home_bt_settings",
                                        "home_bt_shop",
                                        "home_bt_ourgames",
                                        "home_sdaily_ad",
                                        "home_shield",
                                        "ingame_paused",
                                        "continue_bt_coin",
                                        "continue_bt_ad",
                                        "continue_screen_tap",
                                        "paused_restart",
                                        "paused_home",
                                        "paused_continue",
                                        "result_bt_share",
                                        "result_bt_home",
                                        "result_bt_ad",
                                        "result_bt_shop",
                                        "result_share_facebook",
                                        "result_share_twitter",
                                        "result_share_wirra",
                                        "ourgames_qorvat",
                                        "ourgames_blimsu",
                                        "settings_bt_gamecenter",
                                        "settings_bt_leaderboard",
                                        "settings_bt_review",
                                        "settings_bt_share",
                                        "settings_share_facebook",
                                        "settings_share_twitter",
                                        "settings_share_wirra",
                                        "shop_white_buy",
                                        "shop_dino_buy",
                                        "shop_fox_buy"};
    const auto i = static_cast<size_t>(type);
    return i < std::size(names) ? names[i] : "";
}

}  // namespace pimoly
