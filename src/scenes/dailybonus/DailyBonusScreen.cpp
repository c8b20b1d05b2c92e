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
#include "ui/ScreenLayout.h"
#include "ui/ScreenMotion.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::AnimatorUpdateMode;
using engine::Color;
using engine::GameObject;

// A notice in the middle of the screen that pops in each time it is shown.
engine::Image* Notice(const ScreenLayout& b, GameObject* root, const char* name, const char* sprite) {
    auto* notice =
        b.ImageAt(name, root, AnchorPresets::MiddleCenter, {0.0f, 40.0f}, {560.0f, 220.0f}, sprite);
    GameObject& object = notice->gameObject();
    auto* timeline = object.AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/notice")) timeline->AddClips(std::move(*clips));
    object.AddComponent<engine::TimelinePose>();
    object.AddComponent<ClipOnEnable>()->clip = "appear";
    object.SetActive(false);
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
    auto* screen = screenRoot.GetComponent<UI_DailyBonus>();
    if (!screen) screen = screenRoot.AddComponent<UI_DailyBonus>();
    ScreenCanvas(screenRoot, 10);
    const ScreenLayout b{world, engine::Resources::LoadAtlas("atlas/atl_ui"), false};
    GameObject* root = &screenRoot;

    // The purse, where the run's coins fly to.
    b.ImageAt("img_coin_back", root, AnchorPresets::TopLeft, {138.0f, -58.0f}, {210.0f, 64.0f},
              "ingame_label_back");
    auto* purse = b.Element("grp_coin", root, AnchorPresets::TopLeft, {138.0f, -58.0f}, {200.0f, 56.0f});
    GameObject* purseObject = &purse->gameObject();
    b.ImageAt("img_coin", purseObject, AnchorPresets::MiddleLeft, {28.0f, 0.0f}, {52.0f, 52.0f},
              "ingame_coin");
    auto* coins = b.Label("txt_coin", purseObject, AnchorPresets::MiddleLeft, {124.0f, 0.0f}, {130.0f, 48.0f},
                          "0", 38.0f);
    coins->alignment = engine::TextAlign::kLeft;
    screen->txt_coin = coins;
    auto* burst = b.Element("obj_coinParticle", purseObject, AnchorPresets::MiddleLeft, {40.0f, -44.0f},
                            {52.0f, 52.0f});
    screen->obj_coinParticle = AddCoinBurst(burst->gameObject(), b.atlas.get());

    // The seconds left: a stopwatch and big digits; for the last seconds a red panel beats behind them.
    auto* timer = b.Element("grp_time", root, AnchorPresets::TopCenter, {0.0f, -66.0f}, {260.0f, 100.0f});
    GameObject* timerObject = &timer->gameObject();
    auto* warning = b.ImageAt("obj_warning", timerObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                              {320.0f, 128.0f}, "daily_warning");
    GameObject* warningObject = &warning->gameObject();
    auto* beat = warningObject->AddComponent<engine::Animator>();
    beat->updateMode = AnimatorUpdateMode::UnscaledTime;
    beat->SetController(PulseController(b.atlas));
    warningObject->AddComponent<PulseMotion>()->animator = beat;
    warningObject->SetActive(false);
    screen->obj_warning = warningObject;
    b.ImageAt("img_time_back", timerObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {260.0f, 100.0f},
              "daily_time_back");
    auto* watchImage = b.ImageAt("img_watch", timerObject, AnchorPresets::MiddleLeft, {50.0f, 2.0f},
                                 {80.0f, 80.0f}, "daily_watch_1");
    auto* watch = watchImage->gameObject().AddComponent<ImageAnimation>();
    watch->uiImage = watchImage;
    watch->m_atlas = b.atlas;
    watch->spriteName = "daily_watch_{0}";
    watch->frameMax = 4;
    watch->spritePerFrame = 5;
    watch->SetEnabled(false);
    screen->img_watch = watch;
    auto* time = b.Label("txt_time", timerObject, AnchorPresets::MiddleCenter, {35.0f, 0.0f}, {150.0f, 72.0f},
                         "10", 64.0f);
    // The score's digits; the screen outlives the scene whose font manager would hold them.
    if (auto digits = engine::Resources::LoadFont(std::string(FontManager::kBitmapFontFolder) +
                                                  FontManager::kScoreFontNormal))
        time->SetFont(std::move(digits));
    screen->txt_time = time;

    screen->ui_img_start = Notice(b, root, "ui_img_start", "daily_notice_start");
    screen->ui_img_end = Notice(b, root, "ui_img_end", "daily_notice_end");
}

}  // namespace pimoly
