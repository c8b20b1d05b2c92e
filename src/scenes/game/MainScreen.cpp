#include "scenes/game/MainScreen.h"

#include "screens/AnimationEventCallback.h"
#include "ui/PopupCurve.h"
#include "ui/ScreenEffects.h"
#include "ui/ScreenMotion.h"

#include <iterator>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameData.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiTimelinePose.h"
#include "screens/UI_Main.h"
#include "services/OurgamesScrollList.h"
#include "services/SCI_OurgameInfo.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;
using Sprite = UI_Main::MainSpriteType;

const Color kWhite = Color::White();
const Color kNavy = Color::FromRgba8(46, 90, 136);
// A row of the sibling-games list; four stand in the popup's view.
constexpr Vector2 kListRowSize{720.0f, 100.0f};

struct Builder : ScreenLayout {
    // A switch: a rounded back tinted by state with a knob that the screen moves to either edge.
    engine::Toggle* SwitchAt(const char* group, const char* name, GameObject* parent, Vector2 pos,
                             const char* icon, ScreenTextID captionId, const char* caption) const {
        auto* row = Element(group, parent, AnchorPresets::MiddleCenter, pos, {440.0f, 80.0f});
        ImageAt("img_icon", &row->gameObject(), AnchorPresets::MiddleLeft, {40.0f, 0.0f}, {56.0f, 56.0f},
                icon);
        auto* text = Label("txt_name", &row->gameObject(), AnchorPresets::MiddleLeft, {170.0f, 0.0f},
                           {180.0f, 56.0f}, caption, 32.0f, kNavy);
        text->alignment = engine::TextAlign::kLeft;
        text->gameObject().AddComponent<LocaleText>()->id = captionId;
        auto* toggleRect =
            Element(name, &row->gameObject(), AnchorPresets::MiddleRight, {-70.0f, 0.0f}, {120.0f, 56.0f});
        auto* back = ImageAt("img_back", &toggleRect->gameObject(), AnchorPresets::StretchAll, {0.0f, 0.0f},
                             {0.0f, 0.0f}, "main_toggle_back", true);
        ImageAt("img_check", &back->gameObject(), AnchorPresets::MiddleRight, {-23.0f, 0.0f}, {44.0f, 44.0f},
                "main_toggle_check");
        auto* toggle = toggleRect->gameObject().AddComponent<engine::Toggle>();
        toggle->targetGraphic = back;
        return toggle;
    }
};

// The named clips of a resource on the object, drawn by a pose that follows them.
engine::TimelineAnimation* Animated(GameObject& object, const char* clips) {
    auto* animation = object.AddComponent<engine::TimelineAnimation>();
    if (auto loaded = engine::LoadTimelineClips(clips)) animation->AddClips(std::move(*loaded));
    object.AddComponent<engine::TimelinePose>();
    return animation;
}

// One row of the sibling-games list: banner, name and description, and the reward button with its offer
// ("300 >") and its take group ("GET", "300 >").
GameObject* BuildOurgameItem(const ScreenLayout& b, GameObject& parent) {
    auto* rowRect = b.Element("Item_Ourgames", &parent, AnchorPresets::TopCenter, {0.0f, 0.0f},
                              {kListRowSize.x, kListRowSize.y});
    rowRect->pivot = {0.5f, 1.0f};
    GameObject* row = &rowRect->gameObject();
    auto* info = row->AddComponent<SCI_OurgameInfo>();
    info->SpritePool = {b.SpriteNamed("list_btn_complete"), b.SpriteNamed("list_btn_get")};
    // The row's back takes the finger, so a drag anywhere on it scrolls the list.
    info->img_back = b.ImageAt("img_back", row, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f},
                               "list_row_back", true);

    const float bannerHeight = kListRowSize.y - 12.0f;
    const Vector2 bannerSize{bannerHeight * SCI_OurgameInfo::kBannerSize.x / SCI_OurgameInfo::kBannerSize.y,
                             bannerHeight};
    const float bannerX = 8.0f + bannerSize.x * 0.5f;
    b.ImageAt("img_banner_back", row, AnchorPresets::MiddleLeft, {bannerX, -1.0f},
              {bannerSize.x + 4.0f, bannerSize.y + 4.0f}, "list_banner_back");
    auto* banner =
        b.ImageAt("img_banner_raw", row, AnchorPresets::MiddleLeft, {bannerX, -1.0f}, bannerSize, "");
    banner->preserveAspect = true;
    banner->SetEnabled(false);
    info->img_banner_raw = banner;

    // Texts longer than their place are cut at its edge instead of running under the button.
    const float textLeft = bannerX * 2.0f + 12.0f;
    const float textWidth = kListRowSize.x - textLeft - 216.0f;
    auto* texts = b.Element("grp_text", row, AnchorPresets::MiddleLeft, {textLeft + textWidth * 0.5f, 0.0f},
                            {textWidth, kListRowSize.y - 8.0f});
    texts->gameObject().AddComponent<engine::RectMask2D>();
    auto* name = b.Label("txt_name", &texts->gameObject(), AnchorPresets::HorStretchTop, {0.0f, -26.0f},
                         {0.0f, 44.0f}, "", 30.0f, kNavy);
    name->alignment = engine::TextAlign::kLeft;
    info->txt_name = name;
    auto* description = b.Label("txt_description", &texts->gameObject(), AnchorPresets::HorStretchBottom,
                                {0.0f, 26.0f}, {0.0f, 36.0f}, "", 21.0f, Color::FromRgba8(98, 122, 150));
    description->alignment = engine::TextAlign::kLeft;
    info->txt_description = description;

    auto* reward = b.ButtonAt("btn_reward", row, AnchorPresets::MiddleRight, {-106.0f, 0.0f}, {188.0f, 76.0f},
                              "list_btn_reward", Call(info, &SCI_OurgameInfo::OnClick_BTN_GetReward));
    // The taken face is grey of its own; the state tint would fade it once more.
    reward->disabledColor = kWhite;
    info->btn_reward = reward;
    info->img_button = reward->gameObject().GetComponent<engine::Image>();
    GameObject* face = &reward->gameObject();

    auto* offer = b.Element("grp_reward", face, AnchorPresets::StretchAll, {0.0f, 3.0f}, {0.0f, 0.0f});
    b.ImageAt("img_coin", &offer->gameObject(), AnchorPresets::MiddleCenter, {-44.0f, 0.0f}, {40.0f, 40.0f},
              "main_coin");
    auto* offerCoins = b.Label("txt_rewardcoin", &offer->gameObject(), AnchorPresets::MiddleCenter,
                               {20.0f, 0.0f}, {100.0f, 44.0f}, "", 30.0f);
    info->txt_rewardcoin = offerCoins;
    info->grp_reward = &offer->gameObject();

    auto* take = b.Element("grp_get", face, AnchorPresets::StretchAll, {0.0f, 3.0f}, {0.0f, 0.0f});
    b.Label("txt_get", &take->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 10.0f}, {170.0f, 28.0f},
            "GET", 20.0f)
        ->gameObject()
        .AddComponent<LocaleText>()
        ->id = ScreenTextID::COMM_GET;
    b.ImageAt("img_coin", &take->gameObject(), AnchorPresets::MiddleCenter, {-36.0f, -15.0f}, {26.0f, 26.0f},
              "main_coin");
    auto* takeCoins = b.Label("txt_getcoin", &take->gameObject(), AnchorPresets::MiddleCenter,
                              {14.0f, -15.0f}, {90.0f, 30.0f}, "", 25.0f);
    info->txt_getcoin = takeCoins;
    info->grp_get = &take->gameObject();
    take->gameObject().SetActive(false);
    return row;
}

// The list view under the popup's title: rows on a panel that a drag moves up and down, cut at the view's
// edges.
OurgamesScrollList* BuildGameList(const ScreenLayout& b, GameObject& popup) {
    auto* view =
        b.ImageAt("grp_list", &popup, AnchorPresets::StretchAll, {0.0f, -43.0f}, {-60.0f, -140.0f}, "", true);
    view->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    GameObject* viewObject = &view->gameObject();
    viewObject->AddComponent<engine::RectMask2D>();
    auto* content =
        b.Element("Content", viewObject, AnchorPresets::HorStretchTop, {0.0f, 0.0f}, {0.0f, 0.0f});
    content->pivot = {0.5f, 1.0f};
    auto* scroll = viewObject->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->vertical = true;
    auto* list = viewObject->AddComponent<OurgamesScrollList>();
    list->obj_content = content;
    list->scrollRect = scroll;
    list->itemSpacing = kListRowSize.y + 8.0f;
    const ScreenLayout layout = b;
    list->obj_sampleItem = [layout](GameObject& parent) { return BuildOurgameItem(layout, parent); };
    return list;
}

}  // namespace

void BuildMainScreen(World& world, GameObject& screenRoot) {
    auto* screen = screenRoot.GetComponent<UI_Main>();
    if (!screen) screen = screenRoot.AddComponent<UI_Main>();
    ScreenCanvas(screenRoot, 10);

    const Builder b{{world, engine::Resources::LoadAtlas("atlas/atl_ui")}};
    screen->mainSpritePool = {
        b.SpriteNamed("main_shop_normal"), b.SpriteNamed("main_shop_dino"),   b.SpriteNamed("main_shop_fox"),
        b.SpriteNamed("main_shop_tiger"),  b.SpriteNamed("main_free"),        b.SpriteNamed("main_mov_icon"),
        b.SpriteNamed("main_google_play"), b.SpriteNamed("main_game_center"),
    };
    GameObject* root = &screenRoot;

    // A touch anywhere not on another button starts the run, so the start button is the clear backdrop
    // under everything else; it also gives the canvas size for placing the bonus button.
    auto* start = b.ButtonAt("btn_start", root, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f}, "",
                             Call(screen, &UI_Main::OnClick_BTN_Start));
    start->gameObject().GetComponent<engine::Image>()->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    start->normalColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    start->pressedColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    start->disabledColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    screen->btn_start = start;
    screen->obj_canvas_rect = start->gameObject().GetComponent<engine::RectTransform>();

    // The title (the logo) and the prompt stay above the ground, clear of the runner.
    auto* titleGroup =
        b.Element("grp_title", root, AnchorPresets::TopCenter, {0.0f, -150.0f}, {448.0f, 160.0f});
    auto* title = b.Element("sp_title", &titleGroup->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                            {448.0f, 160.0f});
    b.ImageAt("img_logo", &title->gameObject(), AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f},
              "ui_logo")
        ->raycastTarget = false;
    screen->sp_title = Animated(title->gameObject(), "animation/ui/title");
    auto* prompt = b.LocaleLabel("obj_start", root, {0.0f, 10.0f}, {600.0f, 60.0f},
                                 ScreenTextID::COMM_TAPTOSTART, "Tap to start", 46.0f);
    ScreenLayout::AsDisplay(prompt, kInkOutline, 4.0f);
    screen->obj_start = &prompt->gameObject();

    // Coins at the top right, settings at the top left.
    auto* coin = b.ImageAt("grp_coin", root, AnchorPresets::TopRight, {-130.0f, -50.0f}, {200.0f, 60.0f},
                           "main_coin_back");
    b.ImageAt("img_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {30.0f, 0.0f}, {48.0f, 48.0f},
              "main_coin");
    auto* coins = b.Label("txt_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {122.0f, 0.0f},
                          {130.0f, 48.0f}, "0", 36.0f);
    coins->alignment = engine::TextAlign::kLeft;
    screen->txt_coin = coins;
    auto* settingButton =
        b.ButtonAt("btn_setting", root, AnchorPresets::TopLeft, {70.0f, -64.0f}, {104.0f, 104.0f},
                   "main_btn_setting", Call(screen, &UI_Main::OnClick_BTN_Setting));
    auto* gamelistButton =
        b.ButtonAt("btn_gamelist", root, AnchorPresets::TopLeft, {190.0f, -64.0f}, {104.0f, 104.0f},
                   "main_btn_gamelist", Call(screen, &UI_Main::OnClick_BTN_Gamelist));

    // The shop at the bottom right with its badge.
    auto* shop = b.ButtonAt("obj_btn_shop", root, AnchorPresets::BottomRight, {-96.0f, 96.0f},
                            {140.0f, 140.0f}, "main_btn_shop", Call(screen, &UI_Main::OnClick_BTN_Shop));
    GameObject* shopObject = &shop->gameObject();
    auto* glow = b.ImageAt("particle_shop_glow", shopObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                           {200.0f, 200.0f}, "main_glow");
    glow->gameObject().SetActive(false);
    b.ImageAt("img_icon", shopObject, AnchorPresets::MiddleCenter, {0.0f, 4.0f}, {96.0f, 96.0f},
              "main_shop_normal");
    b.ImageAt("img_new", shopObject, AnchorPresets::TopRight, {-6.0f, -6.0f}, {56.0f, 56.0f},
              "main_badge_new")
        ->gameObject()
        .SetActive(false);
    screen->obj_btn_shop = shopObject;

    // The shield offer above the runner at the left; the runner lines up with its background.
    auto* shield =
        b.Element("grp_shield", root, AnchorPresets::BottomLeft, {140.0f, 255.0f}, {230.0f, 130.0f});
    GameObject* shieldObject = &shield->gameObject();
    auto* shieldBack = b.ImageAt("img_shieldBack", shieldObject, AnchorPresets::StretchAll, {0.0f, 0.0f},
                                 {0.0f, 0.0f}, "main_shield_back");
    screen->img_shieldBack = &shieldBack->gameObject();
    auto* shieldButton =
        b.ButtonAt("btn_shield", shieldObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {200.0f, 104.0f},
                   "main_btn_shield", Call(screen, &UI_Main::OnClick_BTN_Shield));
    GameObject* shieldButtonObject = &shieldButton->gameObject();
    b.ImageAt("img_shield", shieldButtonObject, AnchorPresets::MiddleLeft, {50.0f, 2.0f}, {64.0f, 72.0f},
              "main_shield");
    b.ImageAt("img_shield_on", shieldButtonObject, AnchorPresets::MiddleLeft, {50.0f, 2.0f}, {64.0f, 72.0f},
              "main_shield_on")
        ->gameObject()
        .SetActive(false);
    b.ImageAt("img_coin", shieldButtonObject, AnchorPresets::MiddleLeft, {110.0f, 2.0f}, {36.0f, 36.0f},
              "main_coin");
    const auto* data = GameData::instance();
    const int price = data ? data->shield_coin : GameData::Defaults::shield_coin;
    b.Label("txt_price", shieldButtonObject, AnchorPresets::MiddleLeft, {158.0f, 2.0f}, {60.0f, 44.0f},
            std::to_string(price).c_str(), 34.0f);
    shieldObject->SetActive(false);
    screen->grp_shield = shieldObject;

    // When a run starts the menu's parts leave the screen the nearest way; the title goes last, and the
    // end of its exit brings the run's score and gauge on stage. The shield offer (element 2) shrinks
    // rather than slides, since the runner lines up with where it stands.
    const auto& menuPart = SlideMotion::kMenuPart;
    screen->main_disappear = {
        AddSlideMotion(settingButton->gameObject(), menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(gamelistButton->gameObject(), menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(*shieldObject, menuPart, {0.0f, 0.0f}, true),
        AddSlideMotion(*shopObject, menuPart, {0.0f, -280.0f}, false),
        AddSlideMotion(coin->gameObject(), menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(titleGroup->gameObject(), menuPart, {0.0f, 360.0f}, false, "SetAppearIngame"),
        AddSlideMotion(prompt->gameObject(), menuPart, {0.0f, 0.0f}, true),
    };
    titleGroup->gameObject().AddComponent<AnimationEventCallback>();

    // The daily bonus button floats above a spot on the ground ahead of the runner (obj_mirntile, a
    // world object each scene with a menu sets).
    auto* bonus =
        b.Element("obj_grp_bonus", root, AnchorPresets::MiddleCenter, {300.0f, 0.0f}, {150.0f, 190.0f});
    screen->obj_grp_bonus = bonus;
    auto* contents = b.Element("grp_mirncontents", &bonus->gameObject(), AnchorPresets::StretchAll,
                               {0.0f, 0.0f}, {0.0f, 0.0f});
    GameObject* contentsObject = &contents->gameObject();
    screen->grp_mirncontents = contentsObject;
    auto* bonusButton =
        b.ButtonAt("btn_dailybonus", contentsObject, AnchorPresets::TopCenter, {0.0f, -75.0f},
                   {150.0f, 150.0f}, "main_btn_bonus", Call(screen, &UI_Main::OnClick_BTN_DailyBonus));
    b.ImageAt("img_gift", &bonusButton->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 4.0f},
              {96.0f, 96.0f}, "main_gift");
    auto* mode = b.ImageAt("img_mode", contentsObject, AnchorPresets::BottomCenter, {0.0f, 24.0f},
                           {120.0f, 48.0f}, "main_free");
    auto* ready = b.ImageAt("img_ready", contentsObject, AnchorPresets::TopRight, {-8.0f, -10.0f},
                            {48.0f, 48.0f}, "main_badge_new");
    screen->obj_mirnMode = {&mode->gameObject(), &ready->gameObject()};
    auto* waiting = b.ImageAt("obj_mirnWating", contentsObject, AnchorPresets::BottomCenter, {0.0f, 22.0f},
                              {160.0f, 44.0f}, "main_wait_back");
    screen->obj_mirnWating = &waiting->gameObject();
    screen->txt_mirnTime = b.Label("txt_mirnTime", &waiting->gameObject(), AnchorPresets::StretchAll,
                                   {0.0f, 0.0f}, {0.0f, 0.0f}, "00:00:00", 28.0f);
    // Mirn perches on the button, left of its badge and outside its contents: she stays to fade out when they
    // hide as a run starts. Her feet are the pivot, so she squashes on landing. Frame 1 is her sleeping face.
    const auto mirnArt = engine::Resources::LoadAtlas("atlas/tamo_mirn");
    auto* mirn = b.ImageAt("sp_mirn", &bonus->gameObject(), AnchorPresets::TopCenter, {-40.0f, -22.0f},
                           {96.0f, 96.0f}, "");
    mirn->gameObject().GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.0f};
    mirn->sprite = mirnArt ? mirnArt->Get("walk_0") : nullptr;
    screen->sp_mirn = Animated(mirn->gameObject(), "animation/ui/mirn");
    mirn->gameObject().GetComponent<engine::TimelinePose>()->frames = {
        mirn->sprite, mirnArt ? mirnArt->Get("jumpready") : nullptr};

    // The popups share a dark backdrop that also keeps touches from the start button.
    auto* popup =
        b.ImageAt("obj_popup", root, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f}, "", true);
    popup->color = Color{0.0f, 0.0f, 0.0f, 0.55f};
    GameObject* popupObject = &popup->gameObject();
    screen->obj_popup = popupObject;
    auto* setting = b.ImageAt("obj_popup_setting", popupObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                              {560.0f, 440.0f}, "main_panel", true);
    GameObject* settingObject = &setting->gameObject();
    // The menu's panels slide up into place and back down, as every popup does.
    settingObject->AddComponent<PopupCurve>();
    screen->obj_popup_setting = settingObject;
    ScreenLayout::AsDisplay(b.Label("txt_title", settingObject, AnchorPresets::TopCenter, {0.0f, -44.0f},
                                    {400.0f, 60.0f}, "SETTINGS", 38.0f),
                            kInkOutline, 2.5f)
        ->gameObject()
        .AddComponent<LocaleText>()
        ->id = ScreenTextID::COMM_SETTINGS;
    engine::Ref<UI_Main> ref(screen);
    b.ButtonAt("btn_close", settingObject, AnchorPresets::TopRight, {-18.0f, -18.0f}, {80.0f, 80.0f},
               "main_btn_close", [ref] {
                   if (auto* s = ref.get()) s->CloseSettingsPopup();
               });
    auto* settingContents =
        b.Element("grp_contents", settingObject, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f});
    auto* bgm = b.SwitchAt("grp_bgm", "tog_bgm", &settingContents->gameObject(), {0.0f, 80.0f},
                           "main_icon_music", ScreenTextID::COMM_BGM, "BGM");
    bgm->onValueChanged.AddListener(Call(screen, &UI_Main::OnToggle_BGM));
    screen->setting_bgm = bgm;
    auto* effect = b.SwitchAt("grp_effect", "tog_effect", &settingContents->gameObject(), {0.0f, -10.0f},
                              "main_icon_sound", ScreenTextID::COMM_SOUND, "SOUND");
    effect->onValueChanged.AddListener(Call(screen, &UI_Main::OnToggel_Effect));
    screen->setting_effect = effect;
    auto* buttons =
        b.Element("grp_button", settingObject, AnchorPresets::BottomCenter, {0.0f, 80.0f}, {440.0f, 100.0f});
    // The game services' row: achievements, leaderboard, cloud save, cloud download.
    struct ServiceButton {
        const char* name;
        const char* sprite;
        void (UI_Main::*handler)();
    };
    const ServiceButton serviceButtons[] = {
        {"btn_achive", "main_google_play", &UI_Main::OnClick_BTN_GameCenter},
        {"btn_leaderboard", "main_btn_leaderboard", &UI_Main::OnClick_BTN_Leaderboard},
        {"btn_save", "main_btn_cloud_save", &UI_Main::OnClick_BTN_SettingSave},
        {"btn_down", "main_btn_cloud_down", &UI_Main::OnClick_BTN_SettingDown},
        {"btn_review", "main_btn_review", &UI_Main::OnClick_BTN_MoveToReview},
        {"btn_share", "main_btn_share", &UI_Main::OnClick_BTN_SettingShare},
    };
    const float middle = (static_cast<float>(std::size(serviceButtons)) - 1.0f) / 2.0f;
    for (size_t i = 0; i < std::size(serviceButtons); ++i) {
        const auto& button = serviceButtons[i];
        const float x = (static_cast<float>(i) - middle) * 84.0f;
        b.ButtonAt(button.name, &buttons->gameObject(), AnchorPresets::MiddleCenter, {x, 0.0f},
                   {76.0f, 76.0f}, button.sprite, Call(screen, button.handler));
    }
    // The privacy policy sits on the panel's other top corner, shown and hidden with it.
    auto* privacy =
        b.ButtonAt("btn_privacy", settingObject, AnchorPresets::TopLeft, {18.0f, -18.0f}, {80.0f, 80.0f},
                   "main_btn_privacy", Call(screen, &UI_Main::OnClick_BTN_SettingPrivacy));
    screen->obj_popup_privacy = &privacy->gameObject();
    privacy->gameObject().SetActive(false);

    // The invitation: a backdrop over the settings and a panel with the three services.
    const std::function<void()> invite[3] = {Call(screen, &UI_Main::OnClick_BTN_ShareFacebook),
                                             Call(screen, &UI_Main::OnClick_BTN_ShareTwitter),
                                             Call(screen, &UI_Main::OnClick_BTN_ShareWirra)};
    auto closeInvite = [ref] {
        auto* s = ref.get();
        if (!s) return;
        s->OnClick_BTN_ShareClose(s->obj_popup_shareBtn.get());
        if (auto* back = s->obj_popup_share.get()) back->SetActive(false);
        if (auto* panel = s->obj_popup_shareBtn.get()) panel->SetActive(false);
    };
    const auto invitation = b.SharePopupAt(
        popupObject, {"main_panel", {520.0f, 400.0f}, 156.0f, 0.45f, "main_btn_close", {-18.0f, -18.0f}},
        invite, closeInvite);
    screen->obj_popup_share = &invitation.backdrop->gameObject();
    screen->obj_popup_shareBtn = invitation.panel;

    // The sibling games: title and purse over the list, whose rows come from the content server's answer.
    auto* list = b.ImageAt("obj_popup_list", popupObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                           {780.0f, 580.0f}, "list_panel", true);
    GameObject* listObject = &list->gameObject();
    screen->obj_popup_list = listObject;
    screen->txt_moregames = b.Label("txt_moregames", listObject, AnchorPresets::TopCenter, {0.0f, -50.0f},
                                    {400.0f, 60.0f}, "MORE GAMES", 38.0f);
    b.ButtonAt("btn_close", listObject, AnchorPresets::TopRight, {-18.0f, -18.0f}, {80.0f, 80.0f},
               "main_btn_close", Call(screen, &UI_Main::OnClick_BTN_GamelistPopupClose));
    auto* listCoin = b.ImageAt("grp_list_coin", listObject, AnchorPresets::TopLeft, {110.0f, -50.0f},
                               {160.0f, 56.0f}, "main_coin_back");
    screen->obj_popup_list_coin = &listCoin->gameObject();
    auto* flareRoot = b.Element("particle_coin02", &listCoin->gameObject(), AnchorPresets::MiddleLeft,
                                {26.0f, 0.0f}, {44.0f, 44.0f});
    auto* flare = b.Element("flare", &flareRoot->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                            {44.0f, 44.0f});
    AddCoinFlare(flare->gameObject(), b.atlas.get());
    b.ImageAt("img_coin", &listCoin->gameObject(), AnchorPresets::MiddleLeft, {26.0f, 0.0f}, {44.0f, 44.0f},
              "main_coin");
    auto* listCoins = b.Label("txt_coin", &listCoin->gameObject(), AnchorPresets::MiddleLeft, {102.0f, 0.0f},
                              {100.0f, 48.0f}, "0", 30.0f);
    listCoins->alignment = engine::TextAlign::kLeft;
    screen->txt_listCoin = listCoins;
    screen->scrOurgames = BuildGameList(b, *listObject);
    listObject->AddComponent<PopupCurve>();
    listObject->SetActive(false);
    popupObject->SetActive(false);
}

}  // namespace pimoly
