#include "scenes/game/IngameScreen.h"

#include "platform/animation/Animator.h"
#include "ui/ScreenEffects.h"
#include "ui/ScreenMotion.h"
#include "ui/UIController.h"
#include "world/ImageAnimation.h"

#include "platform/World.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"
#include "screens/HudEaseIn.h"
#include "screens/UI_Ingame.h"
#include "ui/LayoutTable.h"
#include "ui/PopupCurve.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::TextAlign;
using engine::World;

const Color kNavy = Color::FromRgba8(46, 90, 136);
const Color kBackdrop{0.0f, 0.0f, 0.0f, 0.55f};

// The title: the logo at the left edge that slides away (760 units clear every aspect ratio). Score at the
// top centre, the best at the top left, pause and below it the coins at the top right. The score and the
// gauge are widgets of their own that come on stage when a run starts: the score drops in from above the
// screen, the gauge pops up (their places are the tops of these two). Opaque backings keep the labels
// legible whatever passes behind them. The Mirn gauge sits under the score, low enough to clear the best
// panel on a 4:3 screen; a shine runs along it when full, drawn over it only while it runs.
// clang-format off
const LayoutRow kHudLayout[] = {
    //      name                parent                                 anchor     position            size              sprite / text
    Image("img_title",          "",                                    kLeft,     {0.0f, 90.0f},      {392.0f, 140.0f}, "ui_logo").TakesPointer(false),
    Element("obj_ingameScore",  "",                                    kTop,      {0.0f, 0.0f},       {600.0f, 120.0f}),
    Element("obj_ingameGauge",  "",                                    kTop,      {0.0f, -54.0f},     {400.0f, 120.0f}),
    Label("txt_score",          "obj_ingameScore",                     kTop,      {0.0f, -48.0f},     {480.0f, 56.0f},  "0.00 M", 52.0f),
    Image("img_best_back",      "",                                    kTopLeft,  {150.0f, -50.0f},   {284.0f, 84.0f},  "ingame_label_back").TakesPointer(false),
    Label("txt_best",           "",                                    kTopLeft,  {150.0f, -30.0f},   {260.0f, 32.0f},  "BEST", 24.0f).Aligned(TextAlign::kLeft).Localised(LocaleID::COMM_MYBESTSCORE),
    Label("txt_bestScore",      "",                                    kTopLeft,  {150.0f, -64.0f},   {260.0f, 36.0f},  "0.00 M", 30.0f).Aligned(TextAlign::kLeft),
    Button("btn_pause",         "",                                    kTopRight, {-64.0f, -60.0f},   {96.0f, 96.0f},   "ingame_btn_pause"),
    Image("img_coin_back",      "",                                    kTopRight, {-112.0f, -136.0f}, {190.0f, 60.0f},  "ingame_label_back").TakesPointer(false),
    Element("grp_coin",         "",                                    kTopRight, {-112.0f, -136.0f}, {180.0f, 56.0f}),
    Image("img_coin",           "grp_coin",                            kLeft,     {26.0f, 0.0f},      {48.0f, 48.0f},   "ingame_coin").TakesPointer(false),
    Label("txt_coin",           "grp_coin",                            kLeft,     {118.0f, 0.0f},     {120.0f, 48.0f},  "0", 36.0f).Aligned(TextAlign::kLeft),
    Element("obj_coinParticle", "grp_coin",                            kLeft,     {26.0f, 0.0f},      {48.0f, 48.0f}),
    Element("obj_bestParticle", "obj_ingameScore",                     kTop,      {0.0f, -48.0f},     {480.0f, 56.0f}).Hidden(),
    Image("grp_gauge",          "obj_ingameGauge",                     kTop,      {0.0f, -72.0f},     {312.0f, 48.0f},  "ingame_gauge_back").TakesPointer(false),
    Image("img_gauge",          "obj_ingameGauge/grp_gauge",           kMiddle,   {0.0f, 0.0f},       {296.0f, 32.0f},  "ingame_gauge").TakesPointer(false),
    Image("img_gauge_shine",    "obj_ingameGauge/grp_gauge/img_gauge", kStretch,  {0.0f, 0.0f},       {0.0f, 0.0f},     "ingame_gauge_shine_1").TakesPointer(false),
    Image("img_icon",           "obj_ingameGauge/grp_gauge",           kLeft,     {-6.0f, 0.0f},      {64.0f, 64.0f},   "ingame_icon").TakesPointer(false),
};

// Both popups share one container whose dark backdrop also keeps touches from the runner; the purse sits
// below the panels, where it neither meets the close control nor the HUD at any aspect ratio.
const LayoutRow kPopupLayout[] = {
    //      name            parent                    anchor    position        size             sprite / text
    Image("obj_Popup",      "",                       kStretch, {0.0f, 0.0f},   {0.0f, 0.0f},    "").Tinted(kBackdrop).Hidden(),
    Element("grp_pop_coin", "obj_Popup",              kBottom,  {0.0f, 56.0f},  {180.0f, 56.0f}),
    Image("img_coin",       "obj_Popup/grp_pop_coin", kLeft,    {26.0f, 0.0f},  {48.0f, 48.0f},  "ingame_coin").TakesPointer(false),
    Label("txt_pop_coin",   "obj_Popup/grp_pop_coin", kLeft,    {118.0f, 0.0f}, {120.0f, 48.0f}, "0", 36.0f).Aligned(TextAlign::kLeft),
};

// The pause panel, in the popup container.
const LayoutRow kPausePanel[] = {
    //      name               parent                     anchor   position            size              sprite / text
    Image("popup_pause",       "",                        kMiddle, {0.0f, 0.0f},       {560.0f, 420.0f}, "ingame_panel").Hidden(),
    LocaleLabel("txt_title",   "popup_pause",                      {0.0f, 151.0f},     {500.0f, 60.0f},  LocaleID::COMM_PAUSE, "PAUSE", 40.0f),
    Button("btn_resume",       "popup_pause",             kMiddle, {0.0f, 30.0f},      {380.0f, 100.0f}, "ingame_btn_green"),
    LocaleLabel("txt_resume",  "popup_pause/btn_resume",           {0.0f, 3.0f},       {360.0f, 80.0f},  LocaleID::COMM_CONTINUE, "CONTINUE", 34.0f),
    Button("btn_restart",      "popup_pause",             kMiddle, {-132.0f, -118.0f}, {250.0f, 100.0f}, "ingame_btn_blue"),
    LocaleLabel("txt_restart", "popup_pause/btn_restart",          {0.0f, 3.0f},       {230.0f, 80.0f},  LocaleID::COMM_RESTART, "RESTART", 30.0f),
    Button("btn_home",         "popup_pause",             kMiddle, {132.0f, -118.0f},  {250.0f, 100.0f}, "ingame_btn_y"),
    LocaleLabel("txt_home",    "popup_pause/btn_home",             {0.0f, 3.0f},       {230.0f, 80.0f},  LocaleID::COMM_HOME, "HOME", 30.0f),
};

// The continue panel, in the popup container. The video offer's text is too long for a button in some
// languages, so it is the panel's caption. The close control sits on the panel's corner.
const LayoutRow kContinuePanel[] = {
    //      name               parent                                anchor   position          size              sprite / text
    Image("popup_continue",    "",                                   kMiddle, {0.0f, 0.0f},     {560.0f, 420.0f}, "ingame_panel").Hidden(),
    LocaleLabel("txt_title",   "popup_continue",                              {0.0f, 151.0f},   {500.0f, 60.0f},  LocaleID::COMM_CONTINUE, "CONTINUE", 40.0f),
    Image("img_continueTime",  "popup_continue",                     kMiddle, {0.0f, 52.0f},    {110.0f, 110.0f}, "ingame_num_3").TakesPointer(false),
    LocaleLabel("txt_offer",   "popup_continue",                              {0.0f, -34.0f},   {520.0f, 34.0f},  LocaleID::COMM_AD_MOREPLAY, "WATCH A VIDEO", 22.0f).Tinted(kNavy),
    Element("grp_button",      "popup_continue",                     kMiddle, {0.0f, -124.0f},  {520.0f, 100.0f}),
    Button("btn_coin",         "popup_continue/grp_button",          kMiddle, {-132.0f, 0.0f},  {250.0f, 100.0f}, "ingame_btn_y"),
    LocaleLabel("txt_confirm", "popup_continue/grp_button/btn_coin",          {0.0f, 22.0f},    {230.0f, 36.0f},  LocaleID::COMM_CONTINUE, "CONTINUE", 24.0f),
    Image("img_coin",          "popup_continue/grp_button/btn_coin", kMiddle, {-36.0f, -16.0f}, {40.0f, 40.0f},   "ingame_coin").TakesPointer(false),
    Label("txt_coin",          "popup_continue/grp_button/btn_coin", kMiddle, {22.0f, -16.0f},  {90.0f, 40.0f},   "100", 32.0f),
    Button("btn_ad",           "popup_continue/grp_button",          kMiddle, {132.0f, 0.0f},   {250.0f, 100.0f}, "ingame_btn_green"),
    Image("img_video",         "popup_continue/grp_button/btn_ad",   kMiddle, {0.0f, 3.0f},     {64.0f, 64.0f},   "ingame_video").TakesPointer(false),
    Button("btn_close",        "",                                   kMiddle, {262.0f, 192.0f}, {88.0f, 88.0f},   "ingame_btn_close").Hidden(),
};
// clang-format on

}  // namespace

void BuildIngameScreen(World& world, GameObject& screenRoot) {
    auto* screen = ScreenOn<UI_Ingame>(screenRoot, 10);

    const ScreenLayout b{world, ScreenAtlas(), true};
    screen->ingameSpritePool = {
        b.SpriteNamed("ingame_num_3"),   b.SpriteNamed("ingame_num_2"), b.SpriteNamed("ingame_num_1"),
        b.SpriteNamed("ingame_btn_y_b"), b.SpriteNamed("ingame_btn_y"), b.SpriteNamed("ingame_gauge_on"),
        b.SpriteNamed("ingame_icon_on"), b.SpriteNamed("ingame_gauge"), b.SpriteNamed("ingame_icon"),
    };

    const BuiltLayout hud = BuildLayout(b, screenRoot, kHudLayout);
    // The title and the two widgets hang from their left edge and their tops.
    auto* title = hud.rect("img_title");
    title->pivot = {0.0f, 0.5f};
    screen->titleRect = title;
    auto* scoreWidget = hud.rect("obj_ingameScore");
    scoreWidget->pivot = {0.5f, 1.0f};
    auto* gaugeWidget = hud.rect("obj_ingameGauge");
    gaugeWidget->pivot = {0.5f, 1.0f};
    if (auto* ui = screenRoot.parent() ? screenRoot.parent()->GetComponent<UIController>() : nullptr) {
        ui->obj_ingameScore =
            AddSlideMotion(scoreWidget->gameObject(), SlideMotion::kIngameWidget, {}, false);
        ui->obj_ingameGauge = AddSlideMotion(gaugeWidget->gameObject(), SlideMotion::kIngameWidget, {}, true);
    }
    screen->txt_score = hud.label("obj_ingameScore/txt_score");
    auto* best = hud.label("txt_best");
    screen->txt_best = best;
    // The caption beats once the best is beaten.
    auto* bestBeat = best->gameObject().AddComponent<PulseMotion>();
    bestBeat->SetEnabled(false);
    screen->txt_bestAnim = bestBeat;
    screen->txt_bestScore = hud.label("txt_bestScore");
    hud.button("btn_pause")->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_Pause));
    screen->txt_coin = hud.label("grp_coin/txt_coin");
    // A flare on the purse for every coin, and sparkles around the score once the best is beaten.
    screen->obj_coinParticle = AddCoinFlare(hud["grp_coin/obj_coinParticle"], b.atlas.get());
    screen->obj_bestParticle =
        AddSparkles(hud["obj_ingameScore/obj_bestParticle"], b.atlas.get(), {300.0f, 60.0f}, true);

    auto* fill = hud.image("obj_ingameGauge/grp_gauge/img_gauge");
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    screen->img_gauge = fill;
    auto* shineImage = hud.image("obj_ingameGauge/grp_gauge/img_gauge/img_gauge_shine");
    auto* shine = ImageAnimation::OnImage(*shineImage, b.atlas, "ingame_gauge_shine_{0}", 4, 5);
    auto* shown = shineImage->gameObject().AddComponent<ShownWhileEnabled>();
    shown->source = shine;
    shown->image = shineImage;
    shown->fillFrom = fill;
    shine->SetEnabled(false);
    screen->gaugeAni = shine;
    screen->img_icon = hud.image("obj_ingameGauge/grp_gauge/img_icon");

    const BuiltLayout popups = BuildLayout(b, screenRoot, kPopupLayout);
    GameObject& popup = popups["obj_Popup"];
    screen->obj_Popup = &popup;
    screen->txt_pop_coin = popups.label("obj_Popup/grp_pop_coin/txt_pop_coin");

    const BuiltLayout pause = BuildLayout(b, popup, kPausePanel);
    ScreenLayout::AsDisplay(pause.label("popup_pause/txt_title"), kInkOutline, 2.5f);
    pause.button("popup_pause/btn_resume")->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_Resume));
    pause.button("popup_pause/btn_restart")
        ->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_Restart));
    pause.button("popup_pause/btn_home")->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_Home));
    screen->obj_Popup_Pause = &pause["popup_pause"];
    screen->popup_pause_curve = pause["popup_pause"].AddComponent<PopupCurve>();

    const BuiltLayout cont = BuildLayout(b, popup, kContinuePanel);
    ScreenLayout::AsDisplay(cont.label("popup_continue/txt_title"), kInkOutline, 2.5f);
    screen->img_continueTime = cont.image("popup_continue/img_continueTime");
    cont.button("popup_continue/grp_button/btn_coin")
        ->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_UseCoin));
    cont.button("popup_continue/grp_button/btn_ad")
        ->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_ShowAD));
    screen->obj_Popup_continue = &cont["popup_continue"];
    cont["popup_continue"].AddComponent<PopupCurve>();
    // Each press of the close control skips a second of the countdown.
    cont.button("btn_close")->onClick.AddListener(Call(screen, &UI_Ingame::OnClick_BTN_ContinueClose));
    screen->obj_btn_close = &cont["btn_close"];

    // The corner panels come on stage with the run: the best from the left, the purse from the right, the
    // pause button pops up where it stands.
    auto* easeIn = screenRoot.AddComponent<HudEaseIn>();
    easeIn->Slide({"img_best_back", "txt_best", "txt_bestScore"}, {-330.0f, 0.0f}, 0.0f);
    easeIn->Slide({"img_coin_back", "grp_coin"}, {260.0f, 0.0f}, 0.04f);
    easeIn->Pop({"btn_pause"}, 0.08f);
}

}  // namespace pimoly
