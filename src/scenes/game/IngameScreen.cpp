#include "scenes/game/IngameScreen.h"

#include "platform/animation/Animator.h"
#include "ui/ScreenEffects.h"
#include "ui/ScreenMotion.h"
#include "ui/UIController.h"
#include "world/ImageAnimation.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "resources/LocaleManager.h"
#include "screens/HudEaseIn.h"
#include "screens/UI_Ingame.h"
#include "ui/PopupCurve.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;
using Sprite = UI_Ingame::IngameSpriteType;

const Color kNavy = Color::FromRgba8(46, 90, 136);

}  // namespace

void BuildIngameScreen(World& world, GameObject& screenRoot) {
    auto* screen = screenRoot.GetComponent<UI_Ingame>();
    if (!screen) screen = screenRoot.AddComponent<UI_Ingame>();
    ScreenCanvas(screenRoot, 10);

    const ScreenLayout b{world, engine::Resources::LoadAtlas("atlas/atl_ui"), true};
    screen->ingameSpritePool = {
        b.SpriteNamed("ingame_num_3"),   b.SpriteNamed("ingame_num_2"), b.SpriteNamed("ingame_num_1"),
        b.SpriteNamed("ingame_btn_y_b"), b.SpriteNamed("ingame_btn_y"), b.SpriteNamed("ingame_gauge_on"),
        b.SpriteNamed("ingame_icon_on"), b.SpriteNamed("ingame_gauge"), b.SpriteNamed("ingame_icon"),
    };
    GameObject* root = &screenRoot;

    // The title: the logo at the left edge that slides away (760 units clear every aspect ratio).
    auto* title = b.Element("img_title", root, AnchorPresets::MiddleLeft, {0.0f, 90.0f}, {392.0f, 140.0f});
    title->pivot = {0.0f, 0.5f};
    title->gameObject().AddComponent<engine::Image>()->sprite = b.SpriteNamed("ui_logo");
    title->gameObject().GetComponent<engine::Image>()->raycastTarget = false;
    screen->titleRect = title;

    // Score at the top centre, the best at the top left, pause and below it the coins at the top right.
    // The score and the gauge are widgets of their own that come on stage when a run starts: the score
    // drops in from above the screen, the gauge pops up (their places are the tops of these two).
    auto* scoreWidget =
        b.Element("obj_ingameScore", root, AnchorPresets::TopCenter, {0.0f, 0.0f}, {600.0f, 120.0f});
    scoreWidget->pivot = {0.5f, 1.0f};
    auto* gaugeWidget =
        b.Element("obj_ingameGauge", root, AnchorPresets::TopCenter, {0.0f, -54.0f}, {400.0f, 120.0f});
    gaugeWidget->pivot = {0.5f, 1.0f};
    if (auto* ui = screenRoot.parent() ? screenRoot.parent()->GetComponent<UIController>() : nullptr) {
        ui->obj_ingameScore =
            AddSlideMotion(scoreWidget->gameObject(), SlideMotion::kIngameWidget, {}, false);
        ui->obj_ingameGauge = AddSlideMotion(gaugeWidget->gameObject(), SlideMotion::kIngameWidget, {}, true);
    }
    auto* score = b.Label("txt_score", &scoreWidget->gameObject(), AnchorPresets::TopCenter, {0.0f, -48.0f},
                          {480.0f, 56.0f}, "0.00 M", 52.0f);
    screen->txt_score = score;
    // Opaque backings keep the labels legible whatever passes behind them.
    b.ImageAt("img_best_back", root, AnchorPresets::TopLeft, {150.0f, -50.0f}, {284.0f, 84.0f},
              "ingame_label_back")
        ->raycastTarget = false;
    auto* best =
        b.Label("txt_best", root, AnchorPresets::TopLeft, {150.0f, -30.0f}, {260.0f, 32.0f}, "BEST", 24.0f);
    best->alignment = engine::TextAlign::kLeft;
    best->gameObject().AddComponent<LocaleText>()->id = LocaleID::COMM_MYBESTSCORE;
    screen->txt_best = best;
    // The caption beats once the best is beaten.
    auto* bestBeat = best->gameObject().AddComponent<engine::Animator>();
    bestBeat->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    bestBeat->SetController(PulseController(b.atlas));
    best->gameObject().AddComponent<PulseMotion>()->animator = bestBeat;
    bestBeat->SetEnabled(false);
    screen->txt_bestAnim = bestBeat;
    auto* bestScore = b.Label("txt_bestScore", root, AnchorPresets::TopLeft, {150.0f, -64.0f},
                              {260.0f, 36.0f}, "0.00 M", 30.0f);
    bestScore->alignment = engine::TextAlign::kLeft;
    screen->txt_bestScore = bestScore;

    b.ButtonAt("btn_pause", root, AnchorPresets::TopRight, {-64.0f, -60.0f}, {96.0f, 96.0f},
               "ingame_btn_pause", Call(screen, &UI_Ingame::OnClick_BTN_Pause));
    b.ImageAt("img_coin_back", root, AnchorPresets::TopRight, {-112.0f, -136.0f}, {190.0f, 60.0f},
              "ingame_label_back")
        ->raycastTarget = false;
    auto* coin = b.Element("grp_coin", root, AnchorPresets::TopRight, {-112.0f, -136.0f}, {180.0f, 56.0f});
    b.ImageAt("img_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {26.0f, 0.0f}, {48.0f, 48.0f},
              "ingame_coin")
        ->raycastTarget = false;
    auto* coins = b.Label("txt_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {118.0f, 0.0f},
                          {120.0f, 48.0f}, "0", 36.0f);
    coins->alignment = engine::TextAlign::kLeft;
    screen->txt_coin = coins;
    // A flare on the purse for every coin, and sparkles around the score once the best is beaten.
    auto* coinFlare = b.Element("obj_coinParticle", &coin->gameObject(), AnchorPresets::MiddleLeft,
                                {26.0f, 0.0f}, {48.0f, 48.0f});
    screen->obj_coinParticle = AddCoinFlare(coinFlare->gameObject(), b.atlas.get());
    auto* bestSparkles = b.Element("obj_bestParticle", &scoreWidget->gameObject(), AnchorPresets::TopCenter,
                                   {0.0f, -48.0f}, {480.0f, 56.0f});
    screen->obj_bestParticle = AddSparkles(bestSparkles->gameObject(), b.atlas.get(), {300.0f, 60.0f}, true);
    bestSparkles->gameObject().SetActive(false);

    // The Mirn gauge under the score, low enough to clear the best panel on a 4:3 screen.
    auto* gauge = b.ImageAt("grp_gauge", &gaugeWidget->gameObject(), AnchorPresets::TopCenter, {0.0f, -72.0f},
                            {312.0f, 48.0f}, "ingame_gauge_back");
    gauge->raycastTarget = false;
    auto* fill = b.ImageAt("img_gauge", &gauge->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                           {296.0f, 32.0f}, "ingame_gauge");
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    fill->raycastTarget = false;
    screen->img_gauge = fill;
    // A shine runs along the full gauge, drawn over it only while it runs.
    auto* shineImage = b.ImageAt("img_gauge_shine", &fill->gameObject(), AnchorPresets::StretchAll,
                                 {0.0f, 0.0f}, {0.0f, 0.0f}, "ingame_gauge_shine_1", false);
    auto* shine = shineImage->gameObject().AddComponent<ImageAnimation>();
    shine->uiImage = shineImage;
    auto* shown = shineImage->gameObject().AddComponent<ShownWhileEnabled>();
    shown->source = shine;
    shown->image = shineImage;
    shown->fillFrom = fill;
    shine->m_atlas = b.atlas;
    shine->spriteName = "ingame_gauge_shine_{0}";
    shine->frameMax = 4;
    shine->spritePerFrame = 5;
    shine->SetEnabled(false);
    screen->gaugeAni = shine;
    auto* icon = b.ImageAt("img_icon", &gauge->gameObject(), AnchorPresets::MiddleLeft, {-6.0f, 0.0f},
                           {64.0f, 64.0f}, "ingame_icon");
    icon->raycastTarget = false;
    screen->img_icon = icon;

    // Both popups share one container whose dark backdrop also keeps touches from the runner.
    auto* popup = b.ImageAt("obj_Popup", root, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f}, "");
    popup->sprite = nullptr;
    popup->color = Color{0.0f, 0.0f, 0.0f, 0.55f};
    GameObject* popupObject = &popup->gameObject();
    screen->obj_Popup = popupObject;

    // Below the panels, where it neither meets the close control nor the HUD at any aspect ratio.
    auto* popCoin =
        b.Element("grp_pop_coin", popupObject, AnchorPresets::BottomCenter, {0.0f, 56.0f}, {180.0f, 56.0f});
    b.ImageAt("img_coin", &popCoin->gameObject(), AnchorPresets::MiddleLeft, {26.0f, 0.0f}, {48.0f, 48.0f},
              "ingame_coin")
        ->raycastTarget = false;
    auto* popCoins = b.Label("txt_pop_coin", &popCoin->gameObject(), AnchorPresets::MiddleLeft,
                             {118.0f, 0.0f}, {120.0f, 48.0f}, "0", 36.0f);
    popCoins->alignment = engine::TextAlign::kLeft;
    screen->txt_pop_coin = popCoins;

    const Vector2 panelSize{560.0f, 420.0f};
    auto* pause = b.ImageAt("popup_pause", popupObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, panelSize,
                            "ingame_panel");
    GameObject* pauseObject = &pause->gameObject();
    ScreenLayout::AsDisplay(b.LocaleLabel("txt_title", pauseObject, {0.0f, 151.0f}, {500.0f, 60.0f},
                                          LocaleID::COMM_PAUSE, "PAUSE", 40.0f),
                            kInkOutline, 2.5f);
    auto* resume =
        b.ButtonAt("btn_resume", pauseObject, AnchorPresets::MiddleCenter, {0.0f, 30.0f}, {380.0f, 100.0f},
                   "ingame_btn_green", Call(screen, &UI_Ingame::OnClick_BTN_Resume));
    b.LocaleLabel("txt_resume", &resume->gameObject(), {0.0f, 3.0f}, {360.0f, 80.0f}, LocaleID::COMM_CONTINUE,
                  "CONTINUE", 34.0f);
    auto* restart =
        b.ButtonAt("btn_restart", pauseObject, AnchorPresets::MiddleCenter, {-132.0f, -118.0f},
                   {250.0f, 100.0f}, "ingame_btn_blue", Call(screen, &UI_Ingame::OnClick_BTN_Restart));
    b.LocaleLabel("txt_restart", &restart->gameObject(), {0.0f, 3.0f}, {230.0f, 80.0f},
                  LocaleID::COMM_RESTART, "RESTART", 30.0f);
    auto* home = b.ButtonAt("btn_home", pauseObject, AnchorPresets::MiddleCenter, {132.0f, -118.0f},
                            {250.0f, 100.0f}, "ingame_btn_y", Call(screen, &UI_Ingame::OnClick_BTN_Home));
    b.LocaleLabel("txt_home", &home->gameObject(), {0.0f, 3.0f}, {230.0f, 80.0f}, LocaleID::COMM_HOME, "HOME",
                  30.0f);
    screen->obj_Popup_Pause = pauseObject;
    screen->popup_pause_curve = pauseObject->AddComponent<PopupCurve>();

    auto* cont = b.ImageAt("popup_continue", popupObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                           panelSize, "ingame_panel");
    GameObject* contObject = &cont->gameObject();
    ScreenLayout::AsDisplay(b.LocaleLabel("txt_title", contObject, {0.0f, 151.0f}, {500.0f, 60.0f},
                                          LocaleID::COMM_CONTINUE, "CONTINUE", 40.0f),
                            kInkOutline, 2.5f);
    auto* digit = b.ImageAt("img_continueTime", contObject, AnchorPresets::MiddleCenter, {0.0f, 52.0f},
                            {110.0f, 110.0f}, "ingame_num_3");
    digit->raycastTarget = false;
    screen->img_continueTime = digit;
    // The video offer's text is too long for a button in some languages, so it is the panel's caption.
    b.LocaleLabel("txt_offer", contObject, {0.0f, -34.0f}, {520.0f, 34.0f}, LocaleID::COMM_AD_MOREPLAY,
                  "WATCH A VIDEO", 22.0f, kNavy);
    auto* group =
        b.Element("grp_button", contObject, AnchorPresets::MiddleCenter, {0.0f, -124.0f}, {520.0f, 100.0f});
    auto* coinButton =
        b.ButtonAt("btn_coin", &group->gameObject(), AnchorPresets::MiddleCenter, {-132.0f, 0.0f},
                   {250.0f, 100.0f}, "ingame_btn_y", Call(screen, &UI_Ingame::OnClick_BTN_UseCoin));
    GameObject* coinButtonObject = &coinButton->gameObject();
    b.LocaleLabel("txt_confirm", coinButtonObject, {0.0f, 22.0f}, {230.0f, 36.0f}, LocaleID::COMM_CONTINUE,
                  "CONTINUE", 24.0f);
    b.ImageAt("img_coin", coinButtonObject, AnchorPresets::MiddleCenter, {-36.0f, -16.0f}, {40.0f, 40.0f},
              "ingame_coin")
        ->raycastTarget = false;
    b.Label("txt_coin", coinButtonObject, AnchorPresets::MiddleCenter, {22.0f, -16.0f}, {90.0f, 40.0f}, "100",
            32.0f);
    auto* adButton =
        b.ButtonAt("btn_ad", &group->gameObject(), AnchorPresets::MiddleCenter, {132.0f, 0.0f},
                   {250.0f, 100.0f}, "ingame_btn_green", Call(screen, &UI_Ingame::OnClick_BTN_ShowAD));
    b.ImageAt("img_video", &adButton->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 3.0f}, {64.0f, 64.0f},
              "ingame_video")
        ->raycastTarget = false;
    screen->obj_Popup_continue = contObject;
    contObject->AddComponent<PopupCurve>();

    // The close control sits on the continue panel's corner; each press skips a second of the countdown.
    auto* close =
        b.ButtonAt("btn_close", popupObject, AnchorPresets::MiddleCenter, {262.0f, 192.0f}, {88.0f, 88.0f},
                   "ingame_btn_close", Call(screen, &UI_Ingame::OnClick_BTN_ContinueClose));
    screen->obj_btn_close = &close->gameObject();

    pauseObject->SetActive(false);
    contObject->SetActive(false);
    close->gameObject().SetActive(false);
    popupObject->SetActive(false);

    // The corner panels come on stage with the run: the best from the left, the purse from the right, the
    // pause button pops up where it stands.
    auto* easeIn = screenRoot.AddComponent<HudEaseIn>();
    easeIn->Slide({"img_best_back", "txt_best", "txt_bestScore"}, {-330.0f, 0.0f}, 0.0f);
    easeIn->Slide({"img_coin_back", "grp_coin"}, {260.0f, 0.0f}, 0.04f);
    easeIn->Pop({"btn_pause"}, 0.08f);
}

}  // namespace pimoly
