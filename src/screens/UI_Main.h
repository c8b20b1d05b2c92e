#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "services/OurgamesInfo.h"
#include "ui/ScreenMotion.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
class TimelineAnimation;
class Toggle;
}  // namespace engine

namespace pimoly {

class OurgamesScrollList;

// The daily bonus countdown as the menu shows it: whole seconds toward zero, "hh:mm:ss", with the day
// count and a point in front once a day or more is left.
std::string FormatBonusCountdown(engine::TimeSpan remaining);

// The title screen between runs: coins, the start prompt and hand-over, the shop badge, the shield offer,
// the daily bonus button, the settings popup and the quit dialog of the back key.
class UI_Main : public engine::Component {
  public:
    enum class MainSpriteType : int {
        SHOP_NORMAL = 0,
        SHOP_DINO = 1,
        SHOP_FOX = 2,
        SHOP_TIGER = 3,
        FREE = 4,
        MOV_ICON_M = 5,
        GOOGLE_PLAY = 6,
        GAME_CENTER = 7,
        MAX = 8,
    };
    enum class MainPopupType : int { Popup_None = 0, Popup_Gamelist = 1, Popup_Setting = 2 };

    const engine::MessageTable& Messages() const override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    void SetCoinInfo();
    void SetShopButton();
    void SetShieldButton();
    void SetDailyBonusButton();
    void SetDailyBonusTime();
    void SetActivePopup(MainPopupType type, bool isActive);

    void OnClick_BTN_Start();
    void OnClick_BTN_Shop();
    void OnClick_BTN_Shield();
    void OnClick_BTN_DailyBonus();
    void OnClick_BTN_Setting();
    void OnClick_BTN_SettingPopupClose();
    // Saves and slides the settings out; the backdrop goes when the slide ends.
    void CloseSettingsPopup();
    void OnClick_BTN_GameCenter();
    void OnClick_BTN_Leaderboard();
    void OnClick_BTN_SettingSave();
    void OnClick_BTN_SettingDown();
    void OnClick_BTN_SettingPrivacy();
    void OnClick_BTN_MoveToReview();
    void OnClick_BTN_SettingShare();
    void OnClick_BTN_ShareFacebook();
    void OnClick_BTN_ShareTwitter();
    void OnClick_BTN_ShareWirra();
    void OnClick_BTN_ShareClose(engine::GameObject* panel);
    // A sibling game's reward was paid: the popup's purse shows it with a flare.
    void SetAciveGetCoinEffect();
    void DownLoadGameListImage();
    void DownLoadData();
    void OnClick_BTN_Gamelist();
    void OnClick_BTN_GamelistPopupClose();
    // The sibling-games answer: kept, parsed and shown in the game-list popup.
    void SetGamelistString(const std::string& json);
    void LoadOurgamesData(const std::string& json);
    const std::vector<OurgamesInfo>& GetGamesInfo() const { return ourGamesInfo; }
    void OnToggle_BGM(bool on);
    void OnToggel_Effect(bool on);
    void OkCallbackForDeviceBackButton();
    void CancelCallbackForDeviceBackButton();
    void CompleteRewardVideo() { recieveComplete = true; }
    void CheckPlayerPositionByShieldButton();

    std::array<std::shared_ptr<const engine::Sprite>, static_cast<size_t>(MainSpriteType::MAX)>
        mainSpritePool;
    engine::Ref<engine::Text> txt_coin;
    engine::Ref<engine::Text> txt_mirnTime;
    engine::Ref<engine::GameObject> grp_shield;
    engine::Ref<engine::GameObject> obj_mirntile;
    engine::Ref<engine::GameObject> obj_start;
    engine::Ref<engine::GameObject> obj_btn_shop;
    std::array<engine::Ref<engine::GameObject>, 2> obj_mirnMode;
    engine::Ref<engine::GameObject> obj_mirnWating;
    engine::Ref<engine::RectTransform> obj_grp_bonus;
    engine::Ref<engine::RectTransform> obj_canvas_rect;
    engine::Ref<engine::GameObject> obj_popup;
    engine::Ref<engine::GameObject> obj_popup_list;
    engine::Ref<engine::GameObject> obj_popup_setting;
    engine::Ref<engine::GameObject> obj_popup_privacy;
    engine::Ref<engine::GameObject> obj_popup_share;
    engine::Ref<engine::GameObject> obj_popup_shareBtn;
    engine::Ref<engine::GameObject> obj_popup_list_coin;
    engine::Ref<engine::TimelineAnimation> sp_title;
    engine::Ref<engine::TimelineAnimation> sp_mirn;
    engine::Ref<engine::GameObject> grp_mirncontents;
    engine::Ref<engine::Button> btn_start;
    engine::Ref<engine::Toggle> setting_bgm;
    engine::Ref<engine::Toggle> setting_effect;
    engine::Ref<engine::GameObject> img_shieldBack;
    // The menu's parts that leave when a run starts; element [2] is the shield offer's.
    std::vector<engine::Ref<SlideMotion>> main_disappear;

    bool isStarted = false;
    bool checkTime = false;
    bool alertShow = false;
    bool isExit = false;
    bool activeDaily = false;
    bool start_enable = true;
    // The half-second hand-over of a start press; it stops with the menu's object.
    engine::SequenceHandle goStart_;
    bool recieveComplete = false;
    std::string gamelist;
    std::vector<OurgamesInfo> ourGamesInfo;
    engine::Ref<engine::Text> txt_moregames;
    engine::Ref<engine::Text> txt_listCoin;
    engine::Ref<OurgamesScrollList> scrOurgames;
    std::array<engine::Color, 2> toggleBtnColor{
        engine::Color{0.0f, 189.0f / 255.0f, 72.0f / 255.0f, 1.0f},
        engine::Color{210.0f / 255.0f, 210.0f / 255.0f, 210.0f / 255.0f, 1.0f}};

  private:
    engine::Sequence ShowTextStart(float seconds);
    engine::Sequence GoStartAfter(float seconds);
    engine::Sequence EquiedShield();
    engine::Sequence WaitShieldBack();
    void SetPopupSetting(bool isActive);
    void SetPopupGamelist(bool isActive);
    void DelayDailyBonus();
    void SetSoundTogglBGMStatus(bool on);
    void SetSoundTogglEffectStatus(bool on);
    void DressToggle(engine::Toggle* toggle, bool on);
    void OnBackKey();
    // Space starts a run through the start button's own click, where a touch would reach it.
    void PressStartWithKey();
    // The shop over the menu takes the back key for itself.
    bool ShopShown() const;
    void PlayMirn(const char* clip);
};

}  // namespace pimoly
