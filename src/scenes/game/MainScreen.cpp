#include "scenes/game/MainScreen.h"

#include "screens/AnimationEventCallback.h"
#include "ui/LayoutTable.h"
#include "ui/PopupCurve.h"
#include "ui/ScreenEffects.h"
#include "ui/ScreenMotion.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "game/GameData.h"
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

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;

constexpr auto kLeftText = engine::TextAlign::kLeft;

constexpr Color kWhite = Color::White();
constexpr Color kClear = Color::Clear();
constexpr Color kNavy = Color::FromRgba8(46, 90, 136);
constexpr Color kGreyBlue = Color::FromRgba8(98, 122, 150);
constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kBadgeGreenEdge = Color::FromRgba8(46, 130, 56);

// The menu's own layer. The coins sit at the top right, settings and the game list at the top left, the
// shop with its badge at the bottom right. The shield offer stands above the runner at the left (the runner
// lines up with its background); the daily bonus button floats above a spot on the ground ahead of the
// runner, where the screen moves it (obj_mirntile). Mirn perches on that button, left of its badge and
// outside its contents, so that she stays to fade out when they hide as a run starts. Last, the dark
// backdrop the popups share (it also keeps touches from the start button) and the settings panel on it.
// clang-format off
const LayoutRow kMenuLayout[] = {
    //      name                parent                            anchor         position           size               sprite / text
    // A touch anywhere not on another button starts the run, so the start button is the clear backdrop
    // under everything else.
    Button("btn_start",         "",                               kStretch,      {0.0f, 0.0f},      {0.0f, 0.0f},      "").Tinted(kClear),
    // The title (the logo) and the prompt stay above the ground, clear of the runner.
    Element("grp_title",        "",                               kTop,          {0.0f, -150.0f},   {448.0f, 160.0f}),
    Element("sp_title",         "grp_title",                      kMiddle,       {0.0f, 0.0f},      {448.0f, 160.0f}),
    Image("img_logo",           "grp_title/sp_title",             kStretch,      {0.0f, 0.0f},      {0.0f, 0.0f},      "ui_logo").TakesPointer(false),
    Label("obj_start",          "",                               kMiddle,       {0.0f, 10.0f},     {600.0f, 60.0f},   "Tap to start", 46.0f).Localised(ScreenTextID::COMM_TAPTOSTART),
    Image("grp_coin",           "",                               kTopRight,     {-130.0f, -50.0f}, {200.0f, 60.0f},   "main_coin_back"),
    Image("img_coin",           "grp_coin",                       kLeft,         {30.0f, 0.0f},     {48.0f, 48.0f},    "main_coin"),
    Label("txt_coin",           "grp_coin",                       kLeft,         {122.0f, 0.0f},    {130.0f, 48.0f},   "0", 36.0f).Aligned(kLeftText),
    Button("btn_setting",       "",                               kTopLeft,      {70.0f, -64.0f},   {104.0f, 104.0f},  "main_btn_setting"),
    Button("btn_gamelist",      "",                               kTopLeft,      {190.0f, -64.0f},  {104.0f, 104.0f},  "main_btn_gamelist"),
    Button("obj_btn_shop",      "",                               kBottomRight,  {-96.0f, 96.0f},   {140.0f, 140.0f},  "main_btn_shop"),
    Image("particle_shop_glow", "obj_btn_shop",                   kMiddle,       {0.0f, 0.0f},      {200.0f, 200.0f},  "main_glow").Hidden(),
    Image("img_icon",           "obj_btn_shop",                   kMiddle,       {0.0f, 4.0f},      {96.0f, 96.0f},    "main_shop_normal"),
    Image("img_new",            "obj_btn_shop",                   kTopRight,     {-6.0f, -6.0f},    {56.0f, 56.0f},    "main_badge_new").Hidden(),
    Element("grp_shield",       "",                               kBottomLeft,   {140.0f, 255.0f},  {230.0f, 130.0f}).Hidden(),
    Image("img_shieldBack",     "grp_shield",                     kStretch,      {0.0f, 0.0f},      {0.0f, 0.0f},      "main_shield_back"),
    Button("btn_shield",        "grp_shield",                     kMiddle,       {0.0f, 0.0f},      {200.0f, 104.0f},  "main_btn_shield"),
    Image("img_shield",         "grp_shield/btn_shield",          kLeft,         {50.0f, 2.0f},     {64.0f, 72.0f},    "main_shield"),
    Image("img_shield_on",      "grp_shield/btn_shield",          kLeft,         {50.0f, 2.0f},     {64.0f, 72.0f},    "main_shield_on").Hidden(),
    Image("img_coin",           "grp_shield/btn_shield",          kLeft,         {110.0f, 2.0f},    {36.0f, 36.0f},    "main_coin"),
    // The price is the tunable's, written below.
    Label("txt_price",          "grp_shield/btn_shield",          kLeft,         {158.0f, 2.0f},    {60.0f, 44.0f},    "", 34.0f),
    Element("obj_grp_bonus",    "",                               kMiddle,       {300.0f, 0.0f},    {150.0f, 190.0f}),
    Element("grp_mirncontents", "obj_grp_bonus",                  kStretch,      {0.0f, 0.0f},      {0.0f, 0.0f}),
    Button("btn_dailybonus",    "obj_grp_bonus/grp_mirncontents", kTop,          {0.0f, -75.0f},    {150.0f, 150.0f},  "main_btn_bonus"),
    Image("img_gift",           "obj_grp_bonus/grp_mirncontents/btn_dailybonus", kMiddle, {0.0f, 4.0f}, {96.0f, 96.0f}, "main_gift"),
    Image("img_mode",           "obj_grp_bonus/grp_mirncontents", kBottom,       {0.0f, 24.0f},     {120.0f, 48.0f},   "main_free"),
    // The free badge's word, shown over the badge only (the screen hides it under the video's icon).
    Label("txt_free",           "obj_grp_bonus/grp_mirncontents/img_mode", kStretch, {0.0f, 1.0f}, {-12.0f, 0.0f}, "+", 36.0f).Localised(ScreenTextID::COMM_FREE),
    Image("img_ready",          "obj_grp_bonus/grp_mirncontents", kTopRight,     {-8.0f, -10.0f},   {48.0f, 48.0f},    "main_badge_new"),
    Image("obj_mirnWating",     "obj_grp_bonus/grp_mirncontents", kBottom,       {0.0f, 22.0f},     {160.0f, 44.0f},   "main_wait_back"),
    Label("txt_mirnTime",       "obj_grp_bonus/grp_mirncontents/obj_mirnWating", kStretch, {0.0f, 0.0f}, {0.0f, 0.0f}, "00:00:00", 28.0f),
    // Her feet are the pivot (set below), so she squashes on landing.
    Image("sp_mirn",            "obj_grp_bonus",                  kTop,          {-40.0f, -22.0f},  {96.0f, 96.0f},    ""),
    Image("obj_popup",          "",                               kStretch,      {0.0f, 0.0f},      {0.0f, 0.0f},      "").TakesPointer(true).Tinted(kBackdrop),
    Image("obj_popup_setting",  "obj_popup",                      kMiddle,       {0.0f, 0.0f},      {560.0f, 440.0f},  "main_panel").TakesPointer(true),
};

// What the settings panel holds: its title and close button, two switches (a rounded back tinted by
// state, with a knob that the screen moves to either edge), the game services' row (achievements,
// leaderboard, cloud save, cloud download, review, share), and the privacy policy on the panel's other top
// corner, shown and hidden with it.
const LayoutRow kSettingsLayout[] = {
    //      name              parent                          anchor         position          size               sprite / text
    Label("txt_title",        "",                             kTop,          {0.0f, -44.0f},   {400.0f, 60.0f},   "SETTINGS", 38.0f).Localised(ScreenTextID::COMM_SETTINGS),
    Button("btn_close",       "",                             kTopRight,     {-18.0f, -18.0f}, {80.0f, 80.0f},    "main_btn_close"),
    Element("grp_contents",   "",                             kStretch,      {0.0f, 0.0f},     {0.0f, 0.0f}),
    Element("grp_bgm",        "grp_contents",                 kMiddle,       {0.0f, 80.0f},    {440.0f, 80.0f}),
    Image("img_icon",         "grp_contents/grp_bgm",         kLeft,         {40.0f, 0.0f},    {56.0f, 56.0f},    "main_icon_music"),
    Label("txt_name",         "grp_contents/grp_bgm",         kLeft,         {170.0f, 0.0f},   {180.0f, 56.0f},   "BGM", 32.0f).Tinted(kNavy).Aligned(kLeftText).Localised(ScreenTextID::COMM_BGM),
    Element("tog_bgm",        "grp_contents/grp_bgm",         kRight,        {-70.0f, 0.0f},   {120.0f, 56.0f}),
    Image("img_back",         "grp_contents/grp_bgm/tog_bgm", kStretch,      {0.0f, 0.0f},     {0.0f, 0.0f},      "main_toggle_back").TakesPointer(true),
    Image("img_check",        "grp_contents/grp_bgm/tog_bgm/img_back", kRight,    {-23.0f, 0.0f}, {44.0f, 44.0f}, "main_toggle_check"),
    Element("grp_effect",     "grp_contents",                 kMiddle,       {0.0f, -10.0f},   {440.0f, 80.0f}),
    Image("img_icon",         "grp_contents/grp_effect",      kLeft,         {40.0f, 0.0f},    {56.0f, 56.0f},    "main_icon_sound"),
    Label("txt_name",         "grp_contents/grp_effect",      kLeft,         {170.0f, 0.0f},   {180.0f, 56.0f},   "SOUND", 32.0f).Tinted(kNavy).Aligned(kLeftText).Localised(ScreenTextID::COMM_SOUND),
    Element("tog_effect",     "grp_contents/grp_effect",      kRight,        {-70.0f, 0.0f},   {120.0f, 56.0f}),
    Image("img_back",         "grp_contents/grp_effect/tog_effect", kStretch, {0.0f, 0.0f},    {0.0f, 0.0f},      "main_toggle_back").TakesPointer(true),
    Image("img_check",        "grp_contents/grp_effect/tog_effect/img_back", kRight,    {-23.0f, 0.0f}, {44.0f, 44.0f}, "main_toggle_check"),
    Element("grp_button",     "",                             kBottom,       {0.0f, 80.0f},    {440.0f, 100.0f}),
    Button("btn_achive",      "grp_button",                   kMiddle,       {-210.0f, 0.0f},  {76.0f, 76.0f},    "main_google_play"),
    Button("btn_leaderboard", "grp_button",                   kMiddle,       {-126.0f, 0.0f},  {76.0f, 76.0f},    "main_btn_leaderboard"),
    Button("btn_save",        "grp_button",                   kMiddle,       {-42.0f, 0.0f},   {76.0f, 76.0f},    "main_btn_cloud_save"),
    Button("btn_down",        "grp_button",                   kMiddle,       {42.0f, 0.0f},    {76.0f, 76.0f},    "main_btn_cloud_down"),
    Button("btn_review",      "grp_button",                   kMiddle,       {126.0f, 0.0f},   {76.0f, 76.0f},    "main_btn_review"),
    Button("btn_share",       "grp_button",                   kMiddle,       {210.0f, 0.0f},   {76.0f, 76.0f},    "main_btn_share"),
    Button("btn_privacy",     "",                             kTopLeft,      {18.0f, -18.0f},  {80.0f, 80.0f},    "main_btn_privacy").Hidden(),
};

// The sibling games, under the popups' backdrop: title and purse (with the flare of a paid reward behind its
// coin) over the list view, whose rows a drag moves up and down on its content, cut at the view's edges.
const LayoutRow kGameListLayout[] = {
    //      name               parent                          anchor       position          size               sprite / text
    Image("obj_popup_list",    "",                             kMiddle,     {0.0f, 0.0f},     {780.0f, 580.0f},  "list_panel").TakesPointer(true),
    Label("txt_moregames",     "obj_popup_list",               kTop,        {0.0f, -50.0f},   {400.0f, 60.0f},   "MORE GAMES", 38.0f),
    Button("btn_close",        "obj_popup_list",               kTopRight,   {-18.0f, -18.0f}, {80.0f, 80.0f},    "main_btn_close"),
    Image("grp_list_coin",     "obj_popup_list",               kTopLeft,    {110.0f, -50.0f}, {160.0f, 56.0f},   "main_coin_back"),
    Element("particle_coin02", "obj_popup_list/grp_list_coin", kLeft,       {26.0f, 0.0f},    {44.0f, 44.0f}),
    Element("flare",           "obj_popup_list/grp_list_coin/particle_coin02", kMiddle, {0.0f, 0.0f}, {44.0f, 44.0f}),
    Image("img_coin",          "obj_popup_list/grp_list_coin", kLeft,       {26.0f, 0.0f},    {44.0f, 44.0f},    "main_coin"),
    Label("txt_coin",          "obj_popup_list/grp_list_coin", kLeft,       {102.0f, 0.0f},   {100.0f, 48.0f},   "0", 30.0f).Aligned(kLeftText),
    Image("grp_list",          "obj_popup_list",               kStretch,    {0.0f, -43.0f},   {-60.0f, -140.0f}, "").TakesPointer(true).Tinted(kClear),
    Element("Content",         "obj_popup_list/grp_list",      kAcrossTop,  {0.0f, 0.0f},     {0.0f, 0.0f}),
};
// clang-format on

// A row of the sibling-games list; four stand in the popup's view. The banner keeps the banners' shape at
// the row's height less a margin; texts longer than their place are cut at its edge instead of running
// under the button.
constexpr Vector2 kListRowSize{720.0f, 100.0f};
constexpr float kBannerHeight = kListRowSize.y - 12.0f;
constexpr Vector2 kBannerSize{kBannerHeight * SCI_OurgameInfo::kBannerSize.x / SCI_OurgameInfo::kBannerSize.y,
                              kBannerHeight};
constexpr float kBannerX = 8.0f + kBannerSize.x * 0.5f;
constexpr float kTextLeft = kBannerX * 2.0f + 12.0f;
constexpr float kTextWidth = kListRowSize.x - kTextLeft - 216.0f;
constexpr Vector2 kBannerBackSize{kBannerSize.x + 4.0f, kBannerSize.y + 4.0f};
constexpr float kTextX = kTextLeft + kTextWidth * 0.5f;
constexpr Vector2 kTextSize{kTextWidth, kListRowSize.y - 8.0f};

// Under the row: its back (which takes the finger, so a drag anywhere on it scrolls the list), banner, name
// and description, and the reward button with its offer ("300 >") and its take group ("GET", "300 >").
// clang-format off
const LayoutRow kListItemLayout[] = {
    //      name             parent                   anchor          position           size             sprite / text
    Image("img_back",        "",                      kStretch,       {0.0f, 0.0f},      {0.0f, 0.0f},    "list_row_back").TakesPointer(true),
    Image("img_banner_back", "",                      kLeft,          {kBannerX, -1.0f}, kBannerBackSize, "list_banner_back"),
    Image("img_banner_raw",  "",                      kLeft,          {kBannerX, -1.0f}, kBannerSize,     ""),
    Element("grp_text",      "",                      kLeft,          {kTextX, 0.0f},    kTextSize),
    Label("txt_name",        "grp_text",              kAcrossTop,     {0.0f, -26.0f},    {0.0f, 44.0f},   "", 30.0f).Tinted(kNavy).Aligned(kLeftText),
    Label("txt_description", "grp_text",              kAcrossBottom,  {0.0f, 26.0f},     {0.0f, 36.0f},   "", 21.0f).Tinted(kGreyBlue).Aligned(kLeftText),
    Button("btn_reward",     "",                      kRight,         {-106.0f, 0.0f},   {188.0f, 76.0f}, "list_btn_reward"),
    Element("grp_reward",    "btn_reward",            kStretch,       {0.0f, 3.0f},      {0.0f, 0.0f}),
    Image("img_coin",        "btn_reward/grp_reward", kMiddle,        {-44.0f, 0.0f},    {40.0f, 40.0f},  "main_coin"),
    Label("txt_rewardcoin",  "btn_reward/grp_reward", kMiddle,        {20.0f, 0.0f},     {100.0f, 44.0f}, "", 30.0f),
    Element("grp_get",       "btn_reward",            kStretch,       {0.0f, 3.0f},      {0.0f, 0.0f}),
    Label("txt_get",         "btn_reward/grp_get",    kMiddle,        {0.0f, 10.0f},     {170.0f, 28.0f}, "GET", 20.0f).Localised(ScreenTextID::COMM_GET),
    Image("img_coin",        "btn_reward/grp_get",    kMiddle,        {-36.0f, -15.0f},  {26.0f, 26.0f},  "main_coin"),
    Label("txt_getcoin",     "btn_reward/grp_get",    kMiddle,        {14.0f, -15.0f},   {90.0f, 30.0f},  "", 25.0f),
};
// clang-format on

// The named clips of a resource on the object, drawn by a pose that follows them.
engine::TimelineAnimation* Animated(GameObject& object, const char* clips) {
    auto* animation = object.AddComponent<engine::TimelineAnimation>();
    if (auto loaded = engine::LoadTimelineClips(clips)) animation->AddClips(std::move(*loaded));
    object.AddComponent<engine::TimelinePose>();
    return animation;
}

// One row of the sibling-games list, its info component first, then its contents.
GameObject* BuildOurgameItem(const ScreenLayout& b, GameObject& parent) {
    auto* rowRect = b.Element("Item_Ourgames", &parent, kTop, {0.0f, 0.0f}, kListRowSize);
    rowRect->pivot = {0.5f, 1.0f};
    GameObject* row = &rowRect->gameObject();
    auto* info = row->AddComponent<SCI_OurgameInfo>();
    const BuiltLayout item = BuildLayout(b, *row, kListItemLayout);

    info->SpritePool = {b.SpriteNamed("list_btn_complete"), b.SpriteNamed("list_btn_get")};
    info->img_back = item.image("img_back");
    auto* banner = item.image("img_banner_raw");
    banner->preserveAspect = true;
    banner->SetEnabled(false);
    info->img_banner_raw = banner;
    item["grp_text"].AddComponent<engine::RectMask2D>();
    info->txt_name = item.label("grp_text/txt_name");
    info->txt_description = item.label("grp_text/txt_description");
    auto* reward = item.button("btn_reward");
    reward->onClick.AddListener(Call(info, &SCI_OurgameInfo::OnClick_BTN_GetReward));
    // The taken face is grey of its own; the state tint would fade it once more.
    reward->disabledColor = kWhite;
    info->btn_reward = reward;
    info->img_button = item.image("btn_reward");
    info->txt_rewardcoin = item.label("btn_reward/grp_reward/txt_rewardcoin");
    info->grp_reward = &item["btn_reward/grp_reward"];
    info->txt_getcoin = item.label("btn_reward/grp_get/txt_getcoin");
    info->grp_get = &item["btn_reward/grp_get"];
    item["btn_reward/grp_get"].SetActive(false);
    return row;
}

// A switch of the settings: the toggle on its rect, drawn by its back.
engine::Toggle* Switch(const BuiltLayout& layout, const std::string& path) {
    auto* toggle = layout[path].AddComponent<engine::Toggle>();
    toggle->targetGraphic = layout.image(path + "/img_back");
    return toggle;
}

}  // namespace

void BuildMainScreen(World& world, GameObject& screenRoot) {
    auto* screen = ScreenOn<UI_Main>(screenRoot, 10);

    const ScreenLayout b{world, ScreenAtlas()};
    screen->mainSpritePool = {
        b.SpriteNamed("main_shop_normal"), b.SpriteNamed("main_shop_dino"),   b.SpriteNamed("main_shop_fox"),
        b.SpriteNamed("main_shop_tiger"),  b.SpriteNamed("main_free"),        b.SpriteNamed("main_mov_icon"),
        b.SpriteNamed("main_google_play"), b.SpriteNamed("main_game_center"),
    };

    const BuiltLayout menu = BuildLayout(b, screenRoot, kMenuLayout);
    auto* start = menu.button("btn_start");
    start->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_Start));
    start->normalColor = kClear;
    start->pressedColor = kClear;
    start->disabledColor = kClear;
    screen->btn_start = start;
    // The start button gives the canvas size for placing the bonus button.
    screen->obj_canvas_rect = menu.rect("btn_start");
    screen->sp_title = Animated(menu["grp_title/sp_title"], "animation/ui/title");
    auto* prompt = ScreenLayout::AsDisplay(menu.label("obj_start"), kInkOutline, 4.0f);
    screen->obj_start = &prompt->gameObject();
    screen->txt_coin = menu.label("grp_coin/txt_coin");
    menu.button("btn_setting")->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_Setting));
    menu.button("btn_gamelist")->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_Gamelist));
    menu.button("obj_btn_shop")->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_Shop));
    screen->obj_btn_shop = &menu["obj_btn_shop"];
    screen->img_shieldBack = &menu["grp_shield/img_shieldBack"];
    menu.button("grp_shield/btn_shield")->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_Shield));
    const auto* data = GameData::instance();
    const int price = data ? data->shield_coin : GameData::Defaults::shield_coin;
    menu.label("grp_shield/btn_shield/txt_price")->SetText(std::to_string(price));
    screen->grp_shield = &menu["grp_shield"];

    // When a run starts the menu's parts leave the screen the nearest way; the title goes last, and the
    // end of its exit brings the run's score and gauge on stage. The shield offer (element 2) shrinks
    // rather than slides, since the runner lines up with where it stands.
    const auto& menuPart = SlideMotion::kMenuPart;
    screen->main_disappear = {
        AddSlideMotion(menu["btn_setting"], menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(menu["btn_gamelist"], menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(menu["grp_shield"], menuPart, {0.0f, 0.0f}, true),
        AddSlideMotion(menu["obj_btn_shop"], menuPart, {0.0f, -280.0f}, false),
        AddSlideMotion(menu["grp_coin"], menuPart, {0.0f, 220.0f}, false),
        AddSlideMotion(menu["grp_title"], menuPart, {0.0f, 360.0f}, false, "SetAppearIngame"),
        AddSlideMotion(menu["obj_start"], menuPart, {0.0f, 0.0f}, true),
    };
    menu["grp_title"].AddComponent<AnimationEventCallback>();

    screen->obj_grp_bonus = menu.rect("obj_grp_bonus");
    screen->grp_mirncontents = &menu["obj_grp_bonus/grp_mirncontents"];
    menu.button("obj_grp_bonus/grp_mirncontents/btn_dailybonus")
        ->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_DailyBonus));
    screen->obj_mirnMode = {&menu["obj_grp_bonus/grp_mirncontents/img_mode"],
                            &menu["obj_grp_bonus/grp_mirncontents/img_ready"]};
    screen->obj_mirnWating = &menu["obj_grp_bonus/grp_mirncontents/obj_mirnWating"];
    ScreenLayout::AsDisplay(menu.label("obj_grp_bonus/grp_mirncontents/img_mode/txt_free"), kBadgeGreenEdge,
                            2.0f);
    screen->txt_mirnTime = menu.label("obj_grp_bonus/grp_mirncontents/obj_mirnWating/txt_mirnTime");
    // Mirn's frame 1 is her sleeping face.
    const auto mirnArt = ScreenAtlas("tamo_mirn");
    auto* mirn = menu.image("obj_grp_bonus/sp_mirn");
    menu.rect("obj_grp_bonus/sp_mirn")->pivot = {0.5f, 0.0f};
    mirn->sprite = mirnArt ? mirnArt->Get("walk_0") : nullptr;
    screen->sp_mirn = Animated(mirn->gameObject(), "animation/ui/mirn");
    mirn->gameObject().GetComponent<engine::TimelinePose>()->frames = {
        mirn->sprite, mirnArt ? mirnArt->Get("jumpready") : nullptr};
    GameObject& popup = menu["obj_popup"];
    screen->obj_popup = &popup;

    // The menu's panels slide up into place and back down, as every popup does.
    GameObject& settingPanel = menu["obj_popup/obj_popup_setting"];
    settingPanel.AddComponent<PopupCurve>();
    screen->obj_popup_setting = &settingPanel;
    const BuiltLayout settings = BuildLayout(b, settingPanel, kSettingsLayout);
    ScreenLayout::AsDisplay(settings.label("txt_title"), kInkOutline, 2.5f);
    settings.button("btn_close")->onClick.AddListener(Call(screen, &UI_Main::CloseSettingsPopup));
    auto* bgm = Switch(settings, "grp_contents/grp_bgm/tog_bgm");
    bgm->onValueChanged.AddListener(Call(screen, &UI_Main::OnToggle_BGM));
    screen->setting_bgm = bgm;
    auto* effect = Switch(settings, "grp_contents/grp_effect/tog_effect");
    effect->onValueChanged.AddListener(Call(screen, &UI_Main::OnToggel_Effect));
    screen->setting_effect = effect;
    const std::pair<const char*, void (UI_Main::*)()> serviceButtons[] = {
        {"grp_button/btn_achive", &UI_Main::OnClick_BTN_GameCenter},
        {"grp_button/btn_leaderboard", &UI_Main::OnClick_BTN_Leaderboard},
        {"grp_button/btn_save", &UI_Main::OnClick_BTN_SettingSave},
        {"grp_button/btn_down", &UI_Main::OnClick_BTN_SettingDown},
        {"grp_button/btn_review", &UI_Main::OnClick_BTN_MoveToReview},
        {"grp_button/btn_share", &UI_Main::OnClick_BTN_SettingShare},
    };
    for (const auto& [path, handler] : serviceButtons)
        settings.button(path)->onClick.AddListener(Call(screen, handler));
    auto* privacy = settings.button("btn_privacy");
    privacy->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_SettingPrivacy));
    screen->obj_popup_privacy = &privacy->gameObject();

    // The invitation: a backdrop over the settings and a panel with the three services.
    const std::function<void()> invite[3] = {Call(screen, &UI_Main::OnClick_BTN_ShareFacebook),
                                             Call(screen, &UI_Main::OnClick_BTN_ShareTwitter),
                                             Call(screen, &UI_Main::OnClick_BTN_ShareWirra)};
    engine::Ref<UI_Main> ref(screen);
    auto closeInvite = [ref] {
        auto* s = ref.get();
        if (!s) return;
        s->OnClick_BTN_ShareClose(s->obj_popup_shareBtn.get());
        if (auto* back = s->obj_popup_share.get()) back->SetActive(false);
        if (auto* panel = s->obj_popup_shareBtn.get()) panel->SetActive(false);
    };
    const auto invitation = b.SharePopupAt(
        &popup, {"main_panel", {520.0f, 400.0f}, 156.0f, 0.45f, "main_btn_close", {-18.0f, -18.0f}}, invite,
        closeInvite);
    screen->obj_popup_share = &invitation.backdrop->gameObject();
    screen->obj_popup_shareBtn = invitation.panel;

    // The sibling games' rows come from the content server's answer.
    const BuiltLayout gameList = BuildLayout(b, popup, kGameListLayout);
    GameObject& list = gameList["obj_popup_list"];
    screen->obj_popup_list = &list;
    screen->txt_moregames = gameList.label("obj_popup_list/txt_moregames");
    gameList.button("obj_popup_list/btn_close")
        ->onClick.AddListener(Call(screen, &UI_Main::OnClick_BTN_GamelistPopupClose));
    screen->obj_popup_list_coin = &gameList["obj_popup_list/grp_list_coin"];
    AddCoinFlare(gameList["obj_popup_list/grp_list_coin/particle_coin02/flare"], b.atlas.get());
    screen->txt_listCoin = gameList.label("obj_popup_list/grp_list_coin/txt_coin");
    GameObject& view = gameList["obj_popup_list/grp_list"];
    view.AddComponent<engine::RectMask2D>();
    auto* content = gameList.rect("obj_popup_list/grp_list/Content");
    content->pivot = {0.5f, 1.0f};
    auto* scroll = view.AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->vertical = true;
    auto* rows = view.AddComponent<OurgamesScrollList>();
    rows->obj_content = content;
    rows->scrollRect = scroll;
    rows->itemSpacing = kListRowSize.y + 8.0f;
    rows->obj_sampleItem = [b](GameObject& parent) { return BuildOurgameItem(b, parent); };
    screen->scrOurgames = rows;
    list.AddComponent<PopupCurve>();
    list.SetActive(false);
    popup.SetActive(false);
}

}  // namespace pimoly
