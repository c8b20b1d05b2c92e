#include "scenes/game/ResultScreen.h"

#include <algorithm>
#include <cmath>
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "screens/AnimationEventCallback.h"
#include "ui/ScreenEffects.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiTimelinePose.h"
#include "resources/LocaleManager.h"
#include "screens/UI_Result.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;

const Color kWhite = Color::White();
const Color kGold = Color::FromRgba8(255, 201, 60);

struct Builder : ScreenLayout {
    // A title that plays its named clip, drawn by a pose that follows the clip.
    engine::TimelineAnimation* Title(const char* name, GameObject* parent, ScreenTextID id, const char* text,
                                     Color color) const {
        auto* rt = Element(name, parent, AnchorPresets::TopCenter, {0.0f, -70.0f}, {620.0f, 90.0f});
        auto* label = Label("txt_title", &rt->gameObject(), AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                            {620.0f, 90.0f}, text, 72.0f, color);
        AsDisplay(label, color == kGold ? kGoldOutline : kInkOutline, 5.0f);
        label->gameObject().AddComponent<LocaleText>()->id = id;
        auto* animation = rt->gameObject().AddComponent<engine::TimelineAnimation>();
        if (auto clips = engine::LoadTimelineClips("animation/ui/result_title"))
            animation->AddClips(std::move(*clips));
        rt->gameObject().AddComponent<engine::TimelinePose>();
        return animation;
    }
};

// Draws the reward animation's state: a pop in, a rise, a fade; nothing while idle.
class RewardCoinMotion : public engine::Component {
  public:
    void Start() override {
        if (auto* rt = gameObject().GetComponent<engine::RectTransform>()) rest_ = rt->anchoredPosition;
    }
    void LateUpdate() override {
        auto* source = animator.get();
        auto* rt = gameObject().GetComponent<engine::RectTransform>();
        if (!source || !rt) return;
        const bool playing = source->currentState() == "getcoin";
        const float t = playing ? source->normalizedTime() : 1.0f;
        const float pop = playing ? std::min(1.0f, t / 0.2f) : 0.0f;
        const float scale = playing ? pop * (1.0f + 0.2f * std::sin(pop * 3.14159265f)) : 0.0f;
        gameObject().SetLocalScale({scale, scale, 1.0f});
        rt->anchoredPosition = {rest_.x, rest_.y + 40.0f * t};
        const float alpha = t > 0.7f ? (1.0f - t) / 0.3f : 1.0f;
        for (auto* child : gameObject().children())
            if (auto* graphic = child->GetComponent<engine::Graphic>()) graphic->color.a = alpha;
    }
    engine::Ref<engine::Animator> animator;

  private:
    engine::Vector2 rest_{};
};

}  // namespace

void BuildResultScreen(World& world, GameObject& screenRoot) {
    auto* screen = screenRoot.GetComponent<UI_Result>();
    if (!screen) screen = screenRoot.AddComponent<UI_Result>();
    ScreenCanvas(screenRoot, 10);

    const Builder b{{world, engine::Resources::LoadAtlas("atlas/atl_ui")}};
    screen->resultSpritePool = {
        b.SpriteNamed("result_shop_normal"),   b.SpriteNamed("result_shop_dino"),
        b.SpriteNamed("result_shop_fox"),      b.SpriteNamed("result_shop_tiger"),
        b.SpriteNamed("result_btn_y_b"),       b.SpriteNamed("result_btn_y"),
        b.SpriteNamed("result_coin"),          b.SpriteNamed("result_movie_off"),
        b.SpriteNamed("result_coin_off"),      b.SpriteNamed("result_movie"),
        b.SpriteNamed("result_gameover_mirn"),
    };
    GameObject* root = &screenRoot;

    // A dark backdrop keeps touches from the world behind the screen.
    auto* backdrop =
        b.ImageAt("img_back", root, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f}, "", true);
    backdrop->sprite = nullptr;
    backdrop->color = Color{0.0f, 0.0f, 0.0f, 0.45f};

    // Titles at the top: one of the two shows.
    screen->sp_gameover = b.Title("sp_gameover", root, ScreenTextID::COMM_GAMEOVER, "GAME OVER", kWhite);
    screen->sp_bestscore = b.Title("sp_bestscore", root, ScreenTextID::COMM_NEWRECORD, "NEW RECORD!", kGold);

    // The central panel: art, score, standing.
    auto* panel = b.ImageAt("img_panel", root, AnchorPresets::MiddleCenter, {0.0f, 40.0f}, {480.0f, 280.0f},
                            "result_panel");
    GameObject* panelObject = &panel->gameObject();
    screen->obj_bestmirn = &b.ImageAt("obj_bestmirn", panelObject, AnchorPresets::MiddleLeft, {-56.0f, 44.0f},
                                      {190.0f, 171.0f}, "result_best_mirn")
                                ->gameObject();
    screen->obj_gameovermirn = b.ImageAt("obj_gameovermirn", panelObject, AnchorPresets::MiddleLeft,
                                         {-56.0f, 44.0f}, {190.0f, 171.0f}, "result_gameover_mirn");
    // A new record: sparkles around the panel and confetti falling over it.
    auto* effect =
        b.Element("obj_best_effect", panelObject, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f});
    AddSparkles(effect->gameObject(), b.atlas.get(), {560.0f, 320.0f}, true);
    screen->obj_best_effect = &effect->gameObject();
    screen->ptcBestscoreEffect = &effect->gameObject();
    auto* paper = b.Element("obj_best_effect_paper", panelObject, AnchorPresets::StretchAll, {0.0f, 0.0f},
                            {0.0f, 0.0f});
    AddConfetti(paper->gameObject(), {760.0f, 420.0f});
    screen->obj_best_effect_paper = &paper->gameObject();
    screen->ptcBestscorePaperEffect = &paper->gameObject();

    screen->txt_score = ScreenLayout::AsDisplay(b.Label("txt_score", panelObject, AnchorPresets::MiddleCenter,
                                                        {0.0f, -4.62f}, {440.0f, 64.0f}, "0.00 M", 60.0f),
                                                kInkOutline, 3.0f);
    auto* rank =
        b.Element("grp_topRank", panelObject, AnchorPresets::MiddleCenter, {0.0f, -70.0f}, {440.0f, 48.0f});
    screen->grp_topRank = &rank->gameObject();
    auto* rankCaption = b.Label("txt_rank", &rank->gameObject(), AnchorPresets::MiddleLeft, {130.0f, 0.0f},
                                {240.0f, 40.0f}, "TOP", 28.0f);
    rankCaption->alignment = engine::TextAlign::kRight;
    rankCaption->gameObject().AddComponent<LocaleText>()->id = ScreenTextID::COMM_TOP;
    screen->txt_rank = rankCaption;
    auto* rankScore = b.Label("txt_rankscore", &rank->gameObject(), AnchorPresets::MiddleRight,
                              {-95.0f, 0.0f}, {170.0f, 40.0f}, "0.0%", 32.0f);
    rankScore->alignment = engine::TextAlign::kLeft;
    screen->txt_rankscore = rankScore;

    // The purse at the top right.
    auto* purse = b.Element("grp_coin", root, AnchorPresets::TopRight, {-90.0f, -150.0f}, {160.0f, 56.0f});
    b.ImageAt("img_coin", &purse->gameObject(), AnchorPresets::MiddleLeft, {26.0f, 0.0f}, {48.0f, 48.0f},
              "result_coin");
    auto* coins = b.Label("txt_coin", &purse->gameObject(), AnchorPresets::MiddleLeft, {110.0f, 0.0f},
                          {110.0f, 48.0f}, "0", 36.0f);
    coins->alignment = engine::TextAlign::kLeft;
    screen->txt_coin = coins;
    auto* coinFlare = b.Element("particle_getcoin", &purse->gameObject(), AnchorPresets::MiddleLeft,
                                {26.0f, 0.0f}, {48.0f, 48.0f});
    screen->particleGetcoinEffect = AddCoinFlare(coinFlare->gameObject(), b.atlas.get());

    // The paid bonus: "+N" with a coin pops up beside the purse and rises; its keyframe event bursts the
    // purse's flare.
    auto* reward =
        b.Element("grp_getcoin", root, AnchorPresets::TopRight, {-100.0f, -210.0f}, {180.0f, 60.0f});
    b.ImageAt("img_coin", &reward->gameObject(), AnchorPresets::MiddleLeft, {30.0f, 0.0f}, {48.0f, 48.0f},
              "main_coin");
    auto* rewardLabel = b.Label("text_coinReward", &reward->gameObject(), AnchorPresets::MiddleLeft,
                                {116.0f, 0.0f}, {110.0f, 48.0f}, "0", 40.0f, kGold);
    rewardLabel->alignment = engine::TextAlign::kLeft;
    screen->text_coinReward = rewardLabel;
    auto* rewardAnimator = reward->gameObject().AddComponent<engine::Animator>();
    rewardAnimator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    // Hidden until "getcoin"; the event at its second frame asks the result screen for the purse's flare.
    rewardAnimator->SetController(engine::AnimatorController::Load("animation/ui/result_reward", b.atlas));
    reward->gameObject().AddComponent<AnimationEventCallback>();
    reward->gameObject().AddComponent<RewardCoinMotion>()->animator = rewardAnimator;
    screen->getcoinAnim = rewardAnimator;

    // The bonus offer under the panel, with its new-record marker.
    auto* bonus = b.ButtonAt("obj_bonusCoin", root, AnchorPresets::MiddleCenter, {0.0f, -205.0f},
                             {300.0f, 110.0f}, "result_btn_y", Call(screen, &UI_Result::OnClick_BTN_Movie));
    GameObject* bonusObject = &bonus->gameObject();
    screen->obj_bonusCoin = bonus;
    b.ImageAt("img_movie", bonusObject, AnchorPresets::MiddleLeft, {50.0f, 4.0f}, {64.0f, 50.0f},
              "result_movie");
    b.ImageAt("img_coin", bonusObject, AnchorPresets::MiddleCenter, {-4.0f, 4.0f}, {48.0f, 48.0f},
              "result_coin");
    b.Label("txt_get", bonusObject, AnchorPresets::MiddleRight, {-64.0f, 24.0f}, {104.0f, 30.0f}, "GET",
            24.0f)
        ->gameObject()
        .AddComponent<LocaleText>()
        ->id = ScreenTextID::COMM_GET;
    screen->txt_bonusCoin = b.Label("txt_coin", bonusObject, AnchorPresets::MiddleRight, {-64.0f, -12.0f},
                                    {104.0f, 40.0f}, "10", 36.0f);
    screen->obj_bonus = &b.ImageAt("obj_bonus", bonusObject, AnchorPresets::TopRight, {0.0f, 4.0f},
                                   {96.0f, 48.0f}, "result_new")
                             ->gameObject();

    // Home and shop at the bottom left, restart and share at the bottom right: round buttons that leave the
    // bonus offer room between them at 4:3.
    b.ButtonAt("btn_home", root, AnchorPresets::BottomLeft, {70.0f, 85.0f}, {112.0f, 112.0f},
               "result_btn_home", Call(screen, &UI_Result::OnClick_BTN_Home));
    auto* shop = b.ButtonAt("btn_shop", root, AnchorPresets::BottomLeft, {190.0f, 85.0f}, {112.0f, 112.0f},
                            "result_shop_normal", Call(screen, &UI_Result::OnClick_BTN_Shop));
    screen->obj_btn_shop = shop->gameObject().GetComponent<engine::Image>();
    b.ButtonAt("btn_restart", root, AnchorPresets::BottomRight, {-190.0f, 85.0f}, {112.0f, 112.0f},
               "result_btn_restart", Call(screen, &UI_Result::OnClick_BTN_Restart));
    b.ButtonAt("btn_share", root, AnchorPresets::BottomRight, {-70.0f, 85.0f}, {112.0f, 112.0f},
               "result_btn_share", Call(screen, &UI_Result::OnClick_BTN_Share));

    // The share popup: a backdrop and a panel with the three services and a close control.
    const std::function<void()> share[3] = {Call(screen, &UI_Result::OnClick_BTN_Facebook),
                                            Call(screen, &UI_Result::OnClick_BTN_Twitter),
                                            Call(screen, &UI_Result::OnClick_BTN_Wirra)};
    const auto popup = b.SharePopupAt(
        root, {"result_panel", {560.0f, 300.0f}, 90.0f, 0.6f, "result_btn_close", {-10.0f, -10.0f}}, share,
        Call(screen, &UI_Result::OnClick_BTN_ShareClose));
    screen->obj_popup_share = &popup.backdrop->gameObject();
    screen->obj_popup_shareBtn = popup.panel;
    screen->SetSharePopup(false);
    // The scene is built before the first frame, so the very first result already counts the play and
    // saves the run.
    screen->isStarted = true;
}

}  // namespace pimoly
