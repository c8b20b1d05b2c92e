/*
 * Runs the main menu: the purse, the shop and shield offers, the daily bonus, the settings and
 * game list popups, and the way into a run. Initialize dresses the screen from GameController's
 * state, and does nothing until Start has set isStarted. After that, Update polls the purse, the
 * bonus countdown, the keys and the flags that dialog and video callbacks leave behind. Timed
 * steps run as named sequences, which are stopped by name before a restart. A start press passes
 * two gates: GameController's inputEable, which opens two seconds after the menu is shown, and
 * start_enable, which closes while a press is being carried out.
 */
#include "screens/UI_Main.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "game/GameController.h"
#include "game/GameData.h"
#include "persistence/SaveLoad.h"
#include "platform/Device.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiParticles.h"
#include "resources/LocaleManager.h"
#include "resources/SoundManager.h"
#include "services/AchivementData.h"
#include "services/AchivementManager.h"
#include "services/AdMobManager.h"
#include "services/FirebaseManager.h"
#include "services/NetworkManager.h"
#include "services/OurgamesScrollList.h"
#include "services/SocialManager.h"
#include "ui/PopupCurve.h"
#include "ui/ScreenMotion.h"
#include "ui/UIController.h"

namespace pimoly {

namespace {

using Firebase = FirebaseManager;

// Without a FirebaseManager the event is dropped, so button handlers can report without checking
// first.
void Analytics(Firebase::SceneViewType scene, Firebase::EventType event) {
    if (auto* firebase = Firebase::instance()) firebase->AnalyticsAddEvent(scene, event);
}

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// Passes a null parent through as null. Together with SetActive above, this lets callers write
// SetActive(Child(a, path), on) for a widget that may be missing.
engine::GameObject* Child(engine::GameObject* parent, std::string_view path) {
    return parent ? parent->Find(path) : nullptr;
}

void PlayButtonSound() {
    if (auto* sound = SoundManager::instance()) sound->PlayBTNSound();
}

// Gives an empty string when there is no LocaleManager, so a dialog can still open, with blank
// words.
std::string Text(ScreenTextID id) {
    auto* locale = LocaleManager::instance();
    return locale ? locale->GetLocale(id) : std::string();
}

// A question with the OK and CANCEL buttons, OK first.
engine::Device::Dialog Question(ScreenTextID message, std::function<void(int)> onClosed) {
    // The order of the labels matters: the callbacks in this code read button 0 as OK. Swapping
    // the two would make CANCEL start the download or quit the game.
    return {"",
            Text(message),
            {Text(ScreenTextID::COMM_OK), Text(ScreenTextID::COMM_CANCEL)},
            std::move(onClosed)};
}

}  // namespace

// Formats a time span as [-][d.]hh:mm:ss, with the day part left out when it is zero. 93784
// seconds give 1 day and 7384 seconds over, so "1.02:03:04"; minus 5 seconds give "-00:00:05".
std::string FormatBonusCountdown(engine::TimeSpan remaining) {
    // Integer division drops the fraction towards zero, so half a second below zero counts as 0
    // and shows no minus sign.
    const int64_t totalSeconds = static_cast<int64_t>(remaining.Ticks() / engine::TimeSpan::kTicksPerSecond);
    // The fields are taken from the magnitude and the sign is printed once in front. With a
    // negative total, the remainders below would be negative too, and each field would carry its
    // own minus.
    const int64_t magnitude = std::llabs(totalSeconds);
    const int64_t days = magnitude / 86400;
    char buffer[48];
    const char* sign = totalSeconds < 0 ? "-" : "";
    const int h = static_cast<int>(magnitude / 3600 % 24);
    const int m = static_cast<int>(magnitude / 60 % 60);
    const int s = static_cast<int>(magnitude % 60);
    if (days > 0) {
        std::snprintf(buffer, sizeof buffer, "%s%lld.%02d:%02d:%02d", sign, static_cast<long long>(days), h,
                      m, s);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d", sign, h, m, s);
    }
    return buffer;
}

const engine::MessageTable& UI_Main::Messages() const {
    // Built once, on the first call, and shared by every UI_Main. The strings are the names these
    // methods are reached by, so renaming a method must leave its string alone unless the senders
    // change too.
    static const engine::MessageTable table = engine::MessageTable::For<UI_Main>({
        {"Initialize", &UI_Main::Initialize},
        {"OnClick_BTN_Start", &UI_Main::OnClick_BTN_Start},
        {"CheckPlayerPositionByShieldButton", &UI_Main::CheckPlayerPositionByShieldButton},
        {"SetCoinInfo", &UI_Main::SetCoinInfo},
        {"SetShopButton", &UI_Main::SetShopButton},
        {"SetShieldButton", &UI_Main::SetShieldButton},
    });
    return table;
}

// Closes the input gate before anything else, so a press cannot start a run while the menu is
// still coming up. ShowTextStart opens it again, or OnApplicationPause if the player returns to
// the app first.
void UI_Main::OnEnable() {
    if (auto* gc = GameController::instance()) gc->inputEable = false;
    // A start pressed while the daily bonus run was on its way went with the menu's sequences when the menu
    // was hidden, and never handed over; without this the start button stays dead for the whole session.
    if (!start_enable && !world().sequences().IsRunning(goStart_)) start_enable = true;
    Initialize();
}

void UI_Main::Start() {
    // Must be set before the call below, which returns at once while it is false. An OnEnable that
    // comes before Start therefore closes the input gate but leaves the widgets alone.
    isStarted = true;
    Initialize();
}

// Brings the whole menu back to its opening state. It runs again on later showings and can also be
// called by message, so its steps have to bear repeating.
void UI_Main::Initialize() {
    if (!isStarted) return;
    SetCoinInfo();
    SetShieldButton();
    SetDailyBonusButton();
    SetShopButton();
    // Popup_None matches neither branch of SetActivePopup, so this hides the shared obj_popup and
    // leaves the settings and list panels' own flags as they were.
    SetActivePopup(MainPopupType::Popup_None, false);
    SetActive(obj_start.get(), false);
    if (auto* title = sp_title.get()) title->SetAnimation(0, "title", true);
    // A timer left from an earlier call would open the input gate and show the start prompt before
    // the new two seconds are over.
    StopSequence("ShowTextStart");
    StartSequence(ShowTextStart(2.0f), "ShowTextStart");
}

void UI_Main::SetCoinInfo() {
    auto* label = txt_coin.get();
    auto* gc = GameController::instance();
    if (!label || !gc) return;
    // Refreshed every frame, so the label is only touched when the purse changed.
    std::string text = std::to_string(gc->GetMyCoin());
    if (label->text() != text) label->SetText(std::move(text));
}

// Lights the shop button when a purchase is within reach and gives it the icon of the skin in use.
// With no GameData the price comes from the defaults.
void UI_Main::SetShopButton() {
    auto* shop = obj_btn_shop.get();
    auto* gc = GameController::instance();
    if (!shop || !gc) return;
    auto* data = GameData::instance();
    const int32_t price = data ? data->purchaseValue : GameData::Defaults::purchaseValue;
    // Both conditions must hold: the purse covers the price, equality included, and no more than
    // three skins have been purchased.
    const bool canBuy = gc->GetMyCoin() >= price && gc->GetPurchaseSkinCount() <= 3;
    SetActive(Child(shop, "img_new"), canBuy);
    SetActive(Child(shop, "particle_shop_glow"), canBuy);
    if (auto* icon = Child(shop, "img_icon")) {
        // The skin's number is used directly as an index into mainSpritePool, so the shop icons
        // must stand first in the pool, in skin order. A negative number would turn into a huge
        // size_t and fail the same upper bound check below.
        const auto index = static_cast<size_t>(gc->curSkinType);
        auto* image = icon->GetComponent<engine::Image>();
        if (image && index <= static_cast<size_t>(MainSpriteType::SHOP_TIGER))
            image->sprite = mainSpritePool[index];
    }
}

// Decides whether the shield is on offer. It is hidden when the purse is short of the price or a
// shield is already equipped; otherwise it is shown, and its entrance plays only if it was hidden
// before.
void UI_Main::SetShieldButton() {
    auto* gc = GameController::instance();
    auto* shield = grp_shield.get();
    if (gc && shield) {
        auto* data = GameData::instance();
        const int32_t price = data ? data->shield_coin : GameData::Defaults::shield_coin;
        if (gc->GetMyCoin() < price || gc->isEquipShield) {
            shield->SetActive(false);
        } else if (!shield->activeSelf()) {
            // Reached only on the change from hidden to shown. Calling the method again with the
            // offer already up does not replay the entrance or disturb the on and off pictures,
            // which EquiedShield may be switching at that moment.
            shield->SetActive(true);
            if (main_disappear.size() > 2)
                if (auto* offer = main_disappear[2].get()) offer->SetTrigger("appear");
            // Undoes the swap made by EquiedShield, so an offer that returns shows the shield as
            // not yet taken.
            SetActive(Child(shield, "btn_shield/img_shield_on"), false);
            SetActive(Child(shield, "btn_shield/img_shield"), true);
        }
    }
    // Runs whether or not the offer is shown, because the runner's position depends on the shield
    // background and not on the offer.
    CheckPlayerPositionByShieldButton();
}

void UI_Main::CheckPlayerPositionByShieldButton() {
    // Keeps a single wait alive. Repeated calls would otherwise pile up sequences that each
    // position the runner.
    StopSequence("WaitShieldBack");
    StartSequence(WaitShieldBack(), "WaitShieldBack");
}

// Waits at least one frame, then until the shield background is switched on, and hands it to
// GameController to place the runner. If the background goes away meanwhile, the loop ends and
// nothing is placed.
engine::Sequence UI_Main::WaitShieldBack() {
    co_await engine::NextFrame();
    // Only the background's own flag counts: the runner lines up with it even while the offer is hidden.
    while (img_shieldBack.get() && !img_shieldBack->activeSelf()) co_await engine::NextFrame();
    auto* back = img_shieldBack.get();
    auto* gc = GameController::instance();
    if (back && gc) gc->SetPositionByResolution(*back);
}

void UI_Main::OnClick_BTN_Shield() {
    // Locked until EquiedShield finishes, so that the run does not begin before the shield is
    // equipped. PressStartWithKey respects the same lock.
    if (auto* start = btn_start.get()) start->interactable = false;
    // A second press within the 0.4 seconds restarts the wait instead of adding another, so
    // SetEquipShield is called once for the pair.
    StopSequence("EquiedShield");
    StartSequence(EquiedShield(), "EquiedShield");
    if (auto* sound = SoundManager::instance()) sound->PlaySound(SoundPlayer::Sound::SHIELD_ON);
    Analytics(Firebase::SceneViewType::HOME, Firebase::EventType::home_shield);
}

// Shows the shield as taken, leaves that picture up for 0.4 seconds, then hides the offer, equips
// the shield and unlocks the start button.
engine::Sequence UI_Main::EquiedShield() {
    auto* shield = grp_shield.get();
    SetActive(Child(shield, "btn_shield/img_shield_on"), true);
    SetActive(Child(shield, "btn_shield/img_shield"), false);
    co_await engine::WaitForSeconds(0.4f);
    // Fetched from the reference again instead of reusing the pointer from before the wait, since
    // the object may have gone in the meantime.
    SetActive(grp_shield.get(), false);
    if (auto* gc = GameController::instance()) gc->SetEquipShield(true);
    SetCoinInfo();
    if (auto* start = btn_start.get()) start->interactable = true;
}

void UI_Main::PlayMirn(const char* clip) {
    if (auto* mirn = sp_mirn.get()) mirn->SetAnimation(0, clip, true);
}

// Puts the daily bonus button in its ready or waiting state and sets it level with its tile in the
// world. If one of the three state objects is missing it changes nothing, since the code below
// uses them unchecked.
void UI_Main::SetDailyBonusButton() {
    if (!obj_mirnMode[0].get() || !obj_mirnMode[1].get() || !obj_mirnWating.get()) return;
    auto* gc = GameController::instance();
    if (!gc) return;
    // OnClick_BTN_Start hides this group on the way into a run, so it has to be switched on again
    // when the menu returns.
    if (auto* contents = grp_mirncontents.get(); contents && !contents->activeSelf())
        contents->SetActive(true);

    auto* group = obj_grp_bonus.get();
    auto* canvas = obj_canvas_rect.get();
    if (group && canvas && obj_mirntile.get()) {
        // Viewport y runs from 0 at the bottom to 1 at the top, while the result is an offset from
        // the middle of the canvas. On a canvas 1280 high, y = 0.25 gives 320 - 640 = -320, and
        // the fixed lift of 40 makes it -280. The x position is kept.
        const engine::Vector2 viewport = gc->WorldToViewportPoint(obj_mirntile->position());
        const float height = canvas->rect().height;
        const float y = viewport.y * height - height * 0.5f;
        group->anchoredPosition = {group->anchoredPosition.x, y + 40.0f};
    }

    if (gc->CheckDailyBonusTime()) {
        // The bonus is ready, so Update has no countdown to refresh. The waiting branch sets the
        // flag again.
        checkTime = false;
        obj_mirnMode[0]->SetActive(true);
        obj_mirnMode[1]->SetActive(true);
        obj_mirnWating->SetActive(false);
        if (auto* image = obj_mirnMode[0]->GetComponent<engine::Image>()) {
            const auto face = gc->BonusFirstPlay ? MainSpriteType::FREE : MainSpriteType::MOV_ICON_M;
            image->sprite = mainSpritePool[static_cast<size_t>(face)];
        }
        // The free badge's word is a label over it, so it reads in the player's language.
        SetActive(Child(obj_mirnMode[0].get(), "txt_free"), gc->BonusFirstPlay);
        // Remembered for OnClick_BTN_Start, which picks the closing clip that matches the one
        // played here.
        activeDaily = true;
        PlayMirn("open");
    } else {
        obj_mirnMode[0]->SetActive(false);
        obj_mirnMode[1]->SetActive(false);
        obj_mirnWating->SetActive(true);
        checkTime = true;
        activeDaily = false;
        PlayMirn("sleep");
    }
    // Leaving the menu speeds this animation up to 1.5, and the change would otherwise last into
    // the next showing.
    if (auto* mirn = sp_mirn.get()) mirn->timeScale = 1.0f;
}

// Called from Update while the bonus is waiting. It either writes the time left or, once the wait
// is over, hands back to SetDailyBonusButton to work out the state afresh.
void UI_Main::SetDailyBonusTime() {
    auto* label = txt_mirnTime.get();
    auto* gc = GameController::instance();
    auto* data = GameData::instance();
    if (!label || !gc) return;
    const engine::DateTime now = world().clock().Now();
    const engine::DateTime next = gc->lastBonusPlayTime.AddHours(
        data ? data->dailyBonusRegenTime : GameData::Defaults::dailyBonusRegenTime);
    const engine::TimeSpan remaining = next - now;
    const engine::DateTime last = gc->lastBonusPlayTime;
    // Compares calendar days, not hours. Played on day 200 and read on day 201 of the same year,
    // it is false even if hours of the wait remain. A last play dated later than today, as after
    // the clock is set back, still counts as today.
    const bool playedToday =
        last.Year() > now.Year() || (last.Year() == now.Year() && last.DayOfYear() >= now.DayOfYear());
    if (remaining.Seconds() >= 0 && playedToday) {
        std::string text = FormatBonusCountdown(remaining);
        if (label->text() != text) label->SetText(std::move(text));
    } else {
        // If CheckDailyBonusTime still refuses, checkTime stays true and the question is put again
        // on the next frame.
        SetDailyBonusButton();
    }
}

// Switches between popups that share one backdrop, obj_popup. Opening one panel hides the other,
// and the backdrop follows isActive whatever the type. Without a backdrop the call does nothing,
// panels included.
void UI_Main::SetActivePopup(MainPopupType type, bool isActive) {
    if (!obj_popup.get()) return;
    if (type == MainPopupType::Popup_Setting) {
        SetPopupSetting(isActive);
        if (isActive) SetActive(obj_popup_list.get(), false);
    } else if (type == MainPopupType::Popup_Gamelist) {
        SetPopupGamelist(isActive);
        if (isActive) SetPopupSetting(false);
    }
    obj_popup->SetActive(isActive);
}

// Fills the settings panel from GameController before showing it. With no controller the panel
// still opens, with its toggles as they last stood.
void UI_Main::SetPopupSetting(bool isActive) {
    auto* gc = GameController::instance();
    if (isActive && gc) {
        if (auto* achive = Child(obj_popup_setting.get(), "grp_button/btn_achive")) {
            if (auto* image = achive->GetComponent<engine::Image>())
                image->sprite = mainSpritePool[static_cast<size_t>(MainSpriteType::GOOGLE_PLAY)];
        }
        // Set without notifying, because this reflects a stored setting and is not a press: a
        // notification would run the toggle's handler, button sound included.
        if (auto* bgm = setting_bgm.get()) bgm->SetIsOnWithoutNotify(gc->isBGMSound);
        if (auto* effect = setting_effect.get()) effect->SetIsOnWithoutNotify(gc->isEffectSound);
        // Writes the same value back, but is needed for the toggle's look. It also brings the
        // music in line with the setting.
        SetSoundTogglBGMStatus(gc->isBGMSound);
        SetSoundTogglEffectStatus(gc->isEffectSound);
    }
    SetActive(obj_popup_setting.get(), isActive);
    SetActive(obj_popup_privacy.get(), isActive);
}

// Draws a toggle's state: colour 0 and the knob at the right for on, colour 1 and the knob at the
// left for off. The offsets of -23 and 22 both push the knob inwards from the edge it is anchored
// to.
void UI_Main::DressToggle(engine::Toggle* toggle, bool on) {
    auto* back = toggle ? Child(&toggle->gameObject(), "img_back") : nullptr;
    if (!back) return;
    if (auto* image = back->GetComponent<engine::Image>()) image->color = toggleBtnColor[on ? 0 : 1];
    auto* check = Child(back, "img_check");
    auto* rt = check ? check->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    if (on) {
        engine::RectTransformExtensions::SetAnchor(*rt, engine::AnchorPresets::MiddleRight, -23.0f, 0.0f);
    } else {
        engine::RectTransformExtensions::SetAnchor(*rt, engine::AnchorPresets::MiddleLeft, 22.0f, 0.0f);
    }
}

// Stores the music setting, redraws the toggle and starts or stops the music. The toggle is
// required: without it the setting is not stored either.
void UI_Main::SetSoundTogglBGMStatus(bool on) {
    auto* toggle = setting_bgm.get();
    auto* gc = GameController::instance();
    if (!toggle || !gc) return;
    gc->isBGMSound = on;
    DressToggle(toggle, on);
    auto* sound = SoundManager::instance();
    if (!sound) return;
    if (on) {
        // The settings popup calls this each time it opens, so music already playing must be left
        // alone or it would start over.
        if (!sound->IsBGM()) sound->PlayBGMSound(SoundPlayer::BGM::LOBBY_BGM, true);
    } else {
        sound->StopBGM();
    }
}

void UI_Main::SetSoundTogglEffectStatus(bool on) {
    auto* toggle = setting_effect.get();
    auto* gc = GameController::instance();
    if (!toggle || !gc) return;
    gc->isEffectSound = on;
    DressToggle(toggle, on);
    // Turning effects off also silences those still sounding. Turning them on has nothing to
    // resume.
    if (!on) {
        if (auto* sound = SoundManager::instance()) sound->StopSound();
    }
}

void UI_Main::OnToggle_BGM(bool on) {
    SetSoundTogglBGMStatus(on);
    PlayButtonSound();
}

void UI_Main::OnToggel_Effect(bool on) {
    // The state goes first. With the order reversed, switching effects off would stop the click
    // requested here as well.
    SetSoundTogglEffectStatus(on);
    PlayButtonSound();
}

void UI_Main::OnClick_BTN_Setting() {
    PlayButtonSound();
    SetActivePopup(MainPopupType::Popup_Setting, true);
    Analytics(Firebase::SceneViewType::HOME, Firebase::EventType::home_bt_settings);
}

// Only saves. Hiding the panel is left to the caller, as in CloseSettingsPopup.
void UI_Main::OnClick_BTN_SettingPopupClose() {
    SaveLoad::Save(false);
}

void UI_Main::OnClick_BTN_GameCenter() {
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_bt_gamecenter);
    if (auto* services = AchivementManager::instance()) services->ShowAchivementUI();
}

void UI_Main::OnClick_BTN_Leaderboard() {
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_bt_leaderboard);
    if (auto* services = AchivementManager::instance()) services->ShowLeaderboardUI();
}

void UI_Main::OnClick_BTN_SettingSave() {
    // Raised before the save begins. This method lowers it again only when there is no
    // AchivementManager; in the two other cases it is still up on return.
    if (auto* ui = UIController::instance()) ui->SetActiveLoading(true);
    auto* services = AchivementManager::instance();
    if (services && services->IsAuthenticated()) {
        SaveLoad::Save(true);
    } else if (services) {
        // Not signed in yet: the save is passed along as the step to follow the sign-in, so the
        // player need not press again.
        services->Initialize(AchivementManager::NextProcessType::SaveData);
    } else if (auto* ui = UIController::instance()) {
        ui->SetActiveLoading(false);
    }
}

void UI_Main::OnClick_BTN_SettingDown() {
    auto* device = engine::Services::device();
    if (!device) return;
    // The answer may come after the menu is gone. The callback holds a reference it can test,
    // where a captured this could dangle.
    engine::Ref<UI_Main> self(this);
    device->ShowDialog(Question(ScreenTextID::COMM_DOWNLOAD_ASK, [self](int button) {
        if (auto* menu = self.get(); menu && button == 0) menu->DownLoadData();
    }));
}

// Loads at once when signed in, otherwise signs in with the load as the next step, the counterpart
// of OnClick_BTN_SettingSave.
void UI_Main::DownLoadData() {
    auto* services = AchivementManager::instance();
    if (!services) return;
    if (services->IsAuthenticated()) {
        services->LoadGameData();
    } else {
        services->Initialize(AchivementManager::NextProcessType::LoadData);
    }
}

void UI_Main::OnClick_BTN_SettingPrivacy() {
    if (auto* device = engine::Services::device()) device->OpenURL(PIMOLY_PRIVACY_URL);
}

void UI_Main::OnClick_BTN_MoveToReview() {
    if (auto* device = engine::Services::device()) device->OpenURL(PIMOLY_STORE_URL);
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_bt_review);
}

void UI_Main::OnClick_BTN_SettingShare() {
    SetActive(obj_popup_share.get(), true);
    SetActive(obj_popup_shareBtn.get(), true);
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_bt_share);
}

namespace {
// Without a LocaleManager the share still goes ahead, with an empty message.
void ShareInvite(SocialManagerEnums::SocialType type) {
    auto* social = SocialManager::instance();
    auto* locale = LocaleManager::instance();
    if (social)
        social->ShareToService(type, locale ? locale->GetLocale(LocaleID::SHARE_INVITE) : std::string());
}
}  // namespace

void UI_Main::OnClick_BTN_ShareFacebook() {
    ShareInvite(SocialManagerEnums::SocialType::facebook);
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_share_facebook);
}

void UI_Main::OnClick_BTN_ShareTwitter() {
    ShareInvite(SocialManagerEnums::SocialType::twitter);
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_share_twitter);
}

void UI_Main::OnClick_BTN_ShareWirra() {
    ShareInvite(SocialManagerEnums::SocialType::wirra);
    Analytics(Firebase::SceneViewType::SETTING, Firebase::EventType::settings_share_wirra);
}

void UI_Main::OnClick_BTN_ShareClose(engine::GameObject* /*panel*/) {
    // The panel's own close button hides it.
}

// Given to the game list as its callback by SetPopupGamelist. It plays the coin flare and rewrites
// the popup's own purse label, which Update does not refresh.
void UI_Main::SetAciveGetCoinEffect() {
    auto* purse = obj_popup_list_coin.get();
    if (!purse) return;
    if (auto* flare = purse->Find("particle_coin02/flare"))
        if (auto* particles = flare->GetComponent<engine::UiParticles>()) particles->Play();
    if (auto* coins = txt_listCoin.get())
        if (auto* gc = GameController::instance()) coins->SetText(std::to_string(gc->GetMyCoin()));
}

void UI_Main::DownLoadGameListImage() {
    auto* network = NetworkManager::instance();
    if (!network) return;
    for (const auto& game : ourGamesInfo)
        if (!game.imagePath.empty()) network->DownLoadImage(game.imagePath, nullptr);
}

void UI_Main::OnClick_BTN_Gamelist() {
    PlayButtonSound();
    if (auto* ui = UIController::instance()) ui->SetActiveLoading(true);
    engine::Ref<UI_Main> self(this);
    if (auto* network = NetworkManager::instance()) {
        // The reply goes to SetGamelistString, which opens the popup. The last callback tells
        // whether a text parses as the game list; it captures nothing, so it does not depend on
        // the menu still being there.
        network->SendToPacket(
            NetworkManager::RequestMethodType::GET, "ourgames.json", std::nullopt,
            [self](const std::string& json) {
                if (auto* menu = self.get()) menu->SetGamelistString(json);
            },
            nullptr, [](const std::string& json) { return ReadOurgamesList(json).has_value(); });
    } else if (auto* ui = UIController::instance()) {
        ui->SetActiveLoading(false);
    }
    Analytics(Firebase::SceneViewType::HOME, Firebase::EventType::home_bt_ourgames);
}

// With a PopupCurve on the panel, the popup is closed from the curve's callback, so the closing
// motion can be seen. Without one it is closed at once.
void UI_Main::OnClick_BTN_GamelistPopupClose() {
    auto* list = obj_popup_list.get();
    auto* curve = list ? list->GetComponent<PopupCurve>() : nullptr;
    if (!curve) {
        SetActivePopup(MainPopupType::Popup_Gamelist, false);
        return;
    }
    engine::Ref<UI_Main> self(this);
    curve->InActivePopup([self](engine::GameObject*) {
        if (auto* menu = self.get()) menu->SetActivePopup(MainPopupType::Popup_Gamelist, false);
    });
}

void UI_Main::SetGamelistString(const std::string& json) {
    gamelist = json;
    // The list must be read before the popup opens, because opening it passes ourGamesInfo to the
    // scroll list.
    LoadOurgamesData(json);
    SetActivePopup(MainPopupType::Popup_Gamelist, true);
}

void UI_Main::LoadOurgamesData(const std::string& json) {
    // A document that is not the list leaves an empty list rather than a stale one.
    auto parsed = ReadOurgamesList(json);
    ourGamesInfo = parsed ? std::move(*parsed) : std::vector<OurgamesInfo>{};
}

// Opening fills the title, the items and the purse label; closing removes the items, so the next
// opening builds them anew from ourGamesInfo.
void UI_Main::SetPopupGamelist(bool isActive) {
    if (isActive) {
        if (auto* title = txt_moregames.get())
            if (auto* locale = LocaleManager::instance())
                title->SetText(locale->GetLocale(LocaleID::COMM_MOREGAMES));
        if (auto* list = scrOurgames.get()) {
            engine::Ref<UI_Main> self(this);
            list->SetGamesInfo(ourGamesInfo, [self] {
                if (auto* menu = self.get()) menu->SetAciveGetCoinEffect();
            });
        }
        if (auto* coins = txt_listCoin.get())
            if (auto* gc = GameController::instance()) coins->SetText(std::to_string(gc->GetMyCoin()));
    } else if (auto* list = scrOurgames.get()) {
        list->RemoveListItems();
    }
    SetActive(obj_popup_list_coin.get(), isActive);
    SetActive(obj_popup_list.get(), isActive);
}

void UI_Main::OnClick_BTN_Shop() {
    PlayButtonSound();
    if (auto* ui = UIController::instance()) ui->SetActiveShop(true);
    Analytics(Firebase::SceneViewType::HOME, Firebase::EventType::home_bt_shop);
}

void UI_Main::OnClick_BTN_DailyBonus() {
    auto* sound = SoundManager::instance();
    if (sound) {
        // Comes before the new sound, which it would otherwise cut off.
        sound->StopSound();
        sound->PlaySound(SoundPlayer::Sound::OPEN_BONUS);
    }
    DelayDailyBonus();
}

// Enters the bonus run directly when it is free, otherwise offers the video. The paid run is
// started from Update, once it finds recieveComplete set. With no AdMobManager a paid press does
// nothing.
void UI_Main::DelayDailyBonus() {
    auto* gc = GameController::instance();
    if (!gc) return;
    // The first bonus of a day is free; later ones are paid by a rewarded video.
    if (gc->BonusFirstPlay) {
        gc->GoDailyBonus();
        return;
    }
    engine::Ref<UI_Main> self(this);
    if (auto* ads = AdMobManager::instance())
        ads->ShowRewardBasedVideo(
            [self] {
                if (auto* menu = self.get()) menu->CompleteRewardVideo();
            },
            nullptr);
}

void UI_Main::OkCallbackForDeviceBackButton() {
    // Only leaves a note. Update sees it and asks for the quit, while clearing alertShow lets the
    // question be put again.
    isExit = true;
    alertShow = false;
}

void UI_Main::CancelCallbackForDeviceBackButton() {
    isExit = false;
    alertShow = false;
}

bool UI_Main::ShopShown() const {
    auto* ui = UIController::instance();
    return ui && ui->obj_shop && ui->obj_shop->activeInHierarchy();
}

// Saves first, so the settings are kept even if the closing motion is cut short, then hides the
// panel at once or through its PopupCurve.
void UI_Main::CloseSettingsPopup() {
    OnClick_BTN_SettingPopupClose();
    auto* setting = obj_popup_setting.get();
    auto* curve = setting ? setting->GetComponent<PopupCurve>() : nullptr;
    if (!curve) {
        SetActivePopup(MainPopupType::Popup_Setting, false);
        return;
    }
    // The backdrop goes with the panel once it has slid out.
    engine::Ref<UI_Main> self(this);
    curve->InActivePopup([self](engine::GameObject*) {
        if (auto* menu = self.get()) menu->SetActivePopup(MainPopupType::Popup_Setting, false);
    });
}

// Closes one thing per press: the settings panel first, then the game list, and with neither open
// it asks whether to quit.
void UI_Main::OnBackKey() {
    if (auto* setting = obj_popup_setting.get(); setting && setting->activeInHierarchy()) {
        CloseSettingsPopup();
        return;
    }
    if (auto* list = obj_popup_list.get(); list && list->activeInHierarchy()) {
        OnClick_BTN_GamelistPopupClose();
        return;
    }
    if (alertShow) return;
    auto* device = engine::Services::device();
    if (!device) return;
    // Set before the dialog is shown. If the answer arrived during ShowDialog, setting the flag
    // afterwards would undo the callback's reset, and the back key could not ask again. It comes
    // after the device check for the same reason: with no dialog, nothing would clear it.
    alertShow = true;
    engine::Ref<UI_Main> self(this);
    device->ShowDialog(Question(ScreenTextID::COMM_EXIT_ASK, [self](int button) {
        auto* menu = self.get();
        if (!menu) return;
        if (button == 0) {
            menu->OkCallbackForDeviceBackButton();
        } else {
            menu->CancelCallbackForDeviceBackButton();
        }
    }));
}

void UI_Main::Update() {
    if (checkTime) SetDailyBonusTime();
    SetCoinInfo();
    const engine::Input& input = world().input();
    // Only the frame the back key goes down: held, it would close a popup and then ask to quit.
    if (input.GetKeyDown(engine::Key::Escape) && !ShopShown()) OnBackKey();
    if (input.GetKeyDown(engine::Key::Space) && !ShopShown()) PressStartWithKey();
    // Carries out what the video callback asked for, on the menu's own frame, then clears the flag
    // so the bonus run is entered once per video.
    if (recieveComplete) {
        if (auto* gc = GameController::instance()) gc->GoDailyBonus();
        recieveComplete = false;
    }
    // Checked after the back key, so an answer given while the dialog is being shown takes effect
    // in the same frame.
    if (isExit) {
        isExit = false;
        world().RequestQuit();
    }
}

// Opens the input gate and shows the start prompt in the same step, so the prompt does not invite
// a press that would be ignored.
engine::Sequence UI_Main::ShowTextStart(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (auto* gc = GameController::instance()) gc->inputEable = true;
    SetActive(obj_start.get(), true);
    co_await engine::NextFrame();
}

// On return to the app the rest of the two-second wait is skipped. The sequence may still finish
// later, but it sets the same two values again.
void UI_Main::OnApplicationPause(bool paused) {
    if (paused) return;
    auto* gc = GameController::instance();
    if (gc && !gc->inputEable) {
        SetActive(obj_start.get(), true);
        gc->inputEable = true;
    }
}

void UI_Main::PressStartWithKey() {
    // Space is a touch where the pointer rests, and like the run's jump it presses no other control: on
    // the menu that leaves the start button, the backdrop under everything else. A popup, a dialog or
    // the shop over it takes the ray cast, as it takes a touch.
    auto* start = btn_start.get();
    auto* ui = world().GetSystem<engine::UiSystem>();
    // IsInteractable is false while a shield is being equipped, so Space waits just as a touch on
    // the button does.
    if (!start || !ui || !start->IsInteractable()) return;
    if (ui->Raycast(world().input().mousePosition()) != &start->gameObject()) return;
    start->onClick.Invoke();
}

void UI_Main::OnClick_BTN_Start() {
    auto* gc = GameController::instance();
    if (!gc || !gc->inputEable || !start_enable) return;
    // Blocks a second press during the half second before GoStartAfter runs; otherwise StartGame
    // could be called twice.
    start_enable = false;
    if (auto* services = AchivementManager::instance())
        services->LoadScore(AchivementData::GetLeaderboardID(), 1);
    if (auto* sound = SoundManager::instance()) sound->StopSound();
    if (auto* mirn = sp_mirn.get()) mirn->timeScale = 1.5f;
    SetActive(grp_mirncontents.get(), false);
    // The clip must match the state shown by SetDailyBonusButton: "open" closes with "open_off"
    // and "sleep" with "sleep_off".
    PlayMirn(activeDaily ? "open_off" : "sleep_off");
    for (const auto& part : main_disappear)
        if (auto* motion = part.get()) motion->SetTrigger("disappear");
    // The handle is kept so that OnEnable can tell a start still on its way from one that was
    // stopped with the menu.
    goStart_ = StartSequence(GoStartAfter(0.5f), "GoStart");
}

// Gives the menu's parts half a second to leave before the run starts, then allows presses again.
// If the sequence is stopped before its last line, start_enable stays false until OnEnable
// restores it.
engine::Sequence UI_Main::GoStartAfter(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (auto* gc = GameController::instance()) gc->StartGame();
    start_enable = true;
}

}  // namespace pimoly
