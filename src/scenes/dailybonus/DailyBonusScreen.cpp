#include "scenes/dailybonus/DailyBonusScreen.h"

#include "screens/UI_DailyBonus.h"

#include <string>
#include <utility>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/ui/UiParticles.h"
#include "platform/ui/UiTimelinePose.h"
#include "resources/FontManager.h"
#include "ui/LayoutTable.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenMotion.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::AnimatorUpdateMode;
using engine::Color;
using engine::GameObject;

// The purse at the top left, where the run's coins fly to; the seconds left at the top, a stopwatch and
// big digits, with a red panel that beats behind them for the last seconds; the start and end notices in
// the middle.
// clang-format off
const LayoutRow kDailyBonusLayout[] = {
    //    name                  parent      anchor    position           size              sprite / text
    Image("img_coin_back",      "",         kTopLeft, {138.0f, -58.0f},  {210.0f, 64.0f},  "ingame_label_back"),
    Element("grp_coin",         "",         kTopLeft, {138.0f, -58.0f},  {200.0f, 56.0f}),
    Image("img_coin",           "grp_coin", kLeft,    {28.0f, 0.0f},     {52.0f, 52.0f},   "ingame_coin"),
    Label("txt_coin",           "grp_coin", kLeft,    {124.0f, 0.0f},    {130.0f, 48.0f},  "0", 38.0f).Aligned(engine::TextAlign::kLeft),
    Element("obj_coinParticle", "grp_coin", kLeft,    {40.0f, -44.0f},   {52.0f, 52.0f}),
    Element("grp_time",         "",         kTop,     {0.0f, -66.0f},    {260.0f, 100.0f}),
    Image("obj_warning",        "grp_time", kMiddle,  {0.0f, 0.0f},      {320.0f, 128.0f}, "daily_warning").Hidden(),
    Image("img_time_back",      "grp_time", kMiddle,  {0.0f, 0.0f},      {260.0f, 100.0f}, "daily_time_back"),
    Image("img_watch",          "grp_time", kLeft,    {50.0f, 2.0f},     {80.0f, 80.0f},   "daily_watch_1"),
    Label("txt_time",           "grp_time", kMiddle,  {35.0f, 0.0f},     {150.0f, 72.0f},  "10", 64.0f),
    Image("ui_img_start",       "",         kMiddle,  {0.0f, 40.0f},     {560.0f, 220.0f}, "daily_notice_start").Hidden(),
    Image("ui_img_end",         "",         kMiddle,  {0.0f, 40.0f},     {560.0f, 220.0f}, "daily_notice_end").Hidden(),
};
// clang-format on

// A notice pops in each time it is shown.
engine::Image* Notice(engine::Image* notice) {
    GameObject& object = notice->gameObject();
    auto* timeline = object.AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/notice")) timeline->AddClips(std::move(*clips));
    object.AddComponent<engine::TimelinePose>();
    object.AddComponent<ClipOnEnable>()->clip = "appear";
    return notice;
}

// Coins spilling out under the purse, clear of its count, falling away as they fade.
engine::UiParticles* AddCoinBurst(GameObject& object, const engine::SpriteAtlas* atlas) {
    auto* p = object.AddComponent<engine::UiParticles>();
    p->sprite = atlas ? atlas->Get("ingame_coin") : nullptr;
    p->colors = {Color::White()};
    p->maxParticles = 32;
    p->loop = false;
    p->playOnEnable = false;
    p->rateOverTime = 0.0f;
    p->burst = 8;
    p->duration = 0.1f;
    p->lifetime = {0.5f, 0.8f};
    p->speedX = {-40.0f, 220.0f};
    p->speedY = {-120.0f, 120.0f};
    p->gravity = 500.0f;
    p->size = {22.0f, 34.0f};
    p->flipRate = {1.0f, 2.5f};
    p->fadeOut = 0.35f;
    return p;
}

}  // namespace

void BuildDailyBonusScreen(engine::World& world, GameObject& screenRoot) {
    auto* screen = ScreenOn<UI_DailyBonus>(screenRoot, 10);
    const ScreenLayout b{world, ScreenAtlas(), false};
    const BuiltLayout layout = BuildLayout(b, screenRoot, kDailyBonusLayout);

    screen->txt_coin = layout.label("grp_coin/txt_coin");
    screen->obj_coinParticle = AddCoinBurst(layout["grp_coin/obj_coinParticle"], b.atlas.get());

    GameObject& warning = layout["grp_time/obj_warning"];
    warning.AddComponent<PulseMotion>();
    screen->obj_warning = &warning;
    auto* watchImage = layout.image("grp_time/img_watch");
    auto* watch = ImageAnimation::OnImage(*watchImage, b.atlas, "daily_watch_{0}", 4, 5);
    watch->SetEnabled(false);
    screen->img_watch = watch;
    auto* time = layout.label("grp_time/txt_time");
    // The score's digits; the screen outlives the scene whose font manager would hold them.
    if (auto digits = engine::Resources::LoadFont(std::string(FontManager::kBitmapFontFolder) +
                                                  FontManager::kScoreFontNormal))
        time->SetFont(std::move(digits));
    screen->txt_time = time;

    screen->ui_img_start = Notice(layout.image("ui_img_start"));
    screen->ui_img_end = Notice(layout.image("ui_img_end"));
}

}  // namespace pimoly
