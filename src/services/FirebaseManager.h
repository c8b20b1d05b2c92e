#pragma once

#include <string>
#include <vector>

#include "platform/Instance.h"
#include "platform/automation/DumpRecord.h"

namespace pimoly {

// Analytics: one event per button, named "PM_SCENE_" + the screen with the button as "button_click".
// On a desktop each event is one JSON line appended to "analytics.jsonl" in the data folder.
class FirebaseManager : public engine::Component {
  public:
    enum class SceneViewType : int32_t {
        HOME = 0,
        INGAME = 1,
        CONTINUE = 2,
        PAUSE = 3,
        GAMEOVER = 4,
        GAMEOVER_SHARE = 5,
        SETTING = 6,
        SHOP = 7,
        DAILY_MIRN = 8,
        OUR_GAMES = 9,
    };
    enum class EventType : int32_t {
        none = 0,
        home_bt_settings = 1,
        home_bt_shop = 2,
        home_bt_ourgames = 3,
        home_sdaily_ad = 4,
        home_shield = 5,
        ingame_paused = 6,
        continue_bt_coin = 7,
        continue_bt_ad = 8,
        continue_screen_tap = 9,
        paused_restart = 10,
        paused_home = 11,
        paused_continue = 12,
        result_bt_share = 13,
        result_bt_home = 14,
        result_bt_ad = 15,
        result_bt_shop = 16,
        result_share_facebook = 17,
        result_share_twitter = 18,
        result_share_wirra = 19,
        ourgames_qorvat = 20,
        ourgames_blimsu = 21,
        settings_bt_gamecenter = 22,
        settings_bt_leaderboard = 23,
        settings_bt_review = 24,
        settings_bt_share = 25,
        settings_share_facebook = 26,
        settings_share_twitter = 27,
        settings_share_wirra = 28,
        shop_white_buy = 29,
        shop_dino_buy = 30,
        shop_fox_buy = 31,
    };
    struct SentEvent {
        std::string name;
        std::string button_click;
    };

    static FirebaseManager* instance() { return engine::RegisteredOrNamed(s_instance, "ManagerModules"); }
    void Awake() override;

    // The start-up check: analytics is ready once the log can be written.
    void Initialize();
    void AnalyticsAddEvent(SceneViewType s_type, EventType e_type);
    // Events sent since the last call (for the automation interface).
    std::vector<SentEvent> TakeSentEvents();

    static const char* ToString(SceneViewType type);
    static const char* ToString(EventType type);

    bool isInitialized = false;
    bool isReady = false;

  private:
    engine::DumpRecord<SentEvent> sent_;
    static inline engine::Ref<FirebaseManager> s_instance;
};

}  // namespace pimoly
