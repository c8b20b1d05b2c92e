/*
 * Builds the result screen from one table of rows and connects the built elements to UI_Result.
 * The table yields a tree of objects; path lookups then pick objects, labels, images and buttons
 * out of it and store them in the screen's fields or give them click listeners that lead back to
 * UI_Result. A row's name or parent is therefore half of a pair: change it together with the
 * lookup that spells the same path. The paid bonus runs on its own once triggered, with an
 * animator supplying state and time and a small component turning them into scale, height and
 * opacity each frame. The share popup comes from a layout helper instead of the table and is
 * closed at the end.
 */
#include "scenes/game/ResultScreen.h"

#include <algorithm>
#include <cmath>
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "screens/AnimationEventCallback.h"
#include "ui/ScreenEffects.h"

#include <functional>
#include <utility>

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
#include "ui/LayoutTable.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::TextAlign;
using engine::World;

const Color kGold = Color::FromRgba8(255, 201, 60);
// Black at 0.45 opacity leaves about 55 percent of the brightness behind it, so a white pixel of
// the world shows as mid grey.
const Color kBackdrop{0.0f, 0.0f, 0.0f, 0.45f};
const Color kBadgeRedEdge = Color::FromRgba8(150, 30, 30);

// A dark backdrop keeps touches from the world behind the screen. The titles at the top: one of the two
// shows. The central panel: art, score, standing; the sparkles and the confetti of a new record over it.
// The purse at the top right; the paid bonus, "+N" with a coin, pops up beside it and rises. The bonus
// offer under the panel, with its new-record marker. Home and shop at the bottom left, restart and share
// at the bottom right: round buttons that leave the bonus offer room between them at 4:3.
// clang-format off
const LayoutRow kResultLayout[] = {
    //      name                     parent                   anchor        position            size              sprite / text
    Image("img_back",                "",                      kStretch,     {0.0f, 0.0f},       {0.0f, 0.0f},     "").TakesPointer(true).Tinted(kBackdrop),

    Element("sp_gameover",           "",                      kTop,         {0.0f, -70.0f},     {620.0f, 90.0f}),
    LocaleLabel("txt_title",         "sp_gameover",                         {0.0f, 0.0f},       {620.0f, 90.0f},  ScreenTextID::COMM_GAMEOVER, "GAME OVER", 72.0f),
    Element("sp_bestscore",          "",                      kTop,         {0.0f, -70.0f},     {620.0f, 90.0f}),
    LocaleLabel("txt_title",         "sp_bestscore",                        {0.0f, 0.0f},       {620.0f, 90.0f},  ScreenTextID::COMM_NEWRECORD, "NEW RECORD!", 72.0f).Tinted(kGold),

    Image("img_panel",               "",                      kMiddle,      {0.0f, 40.0f},      {480.0f, 280.0f}, "result_panel"),
    Image("obj_bestmirn",            "img_panel",             kLeft,        {-56.0f, 44.0f},    {190.0f, 171.0f}, "result_best_mirn"),
    Image("obj_gameovermirn",        "img_panel",             kLeft,        {-56.0f, 44.0f},    {190.0f, 171.0f}, "result_gameover_mirn"),
    Element("obj_best_effect",       "img_panel",             kStretch,     {0.0f, 0.0f},       {0.0f, 0.0f}),
    Element("obj_best_effect_paper", "img_panel",             kStretch,     {0.0f, 0.0f},       {0.0f, 0.0f}),
    Label("txt_score",               "img_panel",             kMiddle,      {0.0f, -4.62f},     {440.0f, 64.0f},  "0.00 M", 60.0f),
    Element("grp_topRank",           "img_panel",             kMiddle,      {0.0f, -70.0f},     {440.0f, 48.0f}),
    Label("txt_rank",                "img_panel/grp_topRank", kLeft,        {130.0f, 0.0f},     {240.0f, 40.0f},  "TOP", 28.0f).Aligned(TextAlign::kRight).Localised(ScreenTextID::COMM_TOP),
    Label("txt_rankscore",           "img_panel/grp_topRank", kRight,       {-95.0f, 0.0f},     {170.0f, 40.0f},  "0.0%", 32.0f).Aligned(TextAlign::kLeft),

    Element("grp_coin",              "",                      kTopRight,    {-90.0f, -150.0f},  {160.0f, 56.0f}),
    Image("img_coin",                "grp_coin",              kLeft,        {26.0f, 0.0f},      {48.0f, 48.0f},   "result_coin"),
    Label("txt_coin",                "grp_coin",              kLeft,        {110.0f, 0.0f},     {110.0f, 48.0f},  "0", 36.0f).Aligned(TextAlign::kLeft),
    Element("particle_getcoin",      "grp_coin",              kLeft,        {26.0f, 0.0f},      {48.0f, 48.0f}),
    Element("grp_getcoin",           "",                      kTopRight,    {-100.0f, -210.0f}, {180.0f, 60.0f}),
    Image("img_coin",                "grp_getcoin",           kLeft,        {30.0f, 0.0f},      {48.0f, 48.0f},   "main_coin"),
    Label("text_coinReward",         "grp_getcoin",           kLeft,        {116.0f, 0.0f},     {110.0f, 48.0f},  "0", 40.0f).Tinted(kGold).Aligned(TextAlign::kLeft),

    Button("obj_bonusCoin",          "",                      kMiddle,      {0.0f, -205.0f},    {300.0f, 110.0f}, "result_btn_y"),
    Image("img_movie",               "obj_bonusCoin",         kLeft,        {50.0f, 4.0f},      {64.0f, 50.0f},   "result_movie"),
    Image("img_coin",                "obj_bonusCoin",         kMiddle,      {-4.0f, 4.0f},      {48.0f, 48.0f},   "result_coin"),
    Label("txt_get",                 "obj_bonusCoin",         kRight,       {-64.0f, 24.0f},    {104.0f, 30.0f},  "GET", 24.0f).Localised(ScreenTextID::COMM_GET),
    Label("txt_coin",                "obj_bonusCoin",         kRight,       {-64.0f, -12.0f},   {104.0f, 40.0f},  "10", 36.0f),
    Image("obj_bonus",               "obj_bonusCoin",         kTopRight,    {0.0f, 4.0f},       {96.0f, 48.0f},   "result_new"),
    Label("txt_new",                 "obj_bonusCoin/obj_bonus", kStretch,   {0.0f, 1.0f},       {-8.0f, 0.0f},    "NEW", 24.0f).Localised(ScreenTextID::COMM_NEW),

    Button("btn_home",               "",                      kBottomLeft,  {70.0f, 85.0f},     {112.0f, 112.0f}, "result_btn_home"),
    Button("btn_shop",               "",                      kBottomLeft,  {190.0f, 85.0f},    {112.0f, 112.0f}, "result_shop_normal"),
    Button("btn_restart",            "",                      kBottomRight, {-190.0f, 85.0f},   {112.0f, 112.0f}, "result_btn_restart"),
    Button("btn_share",              "",                      kBottomRight, {-70.0f, 85.0f},    {112.0f, 112.0f}, "result_btn_share"),
};
// clang-format on

// A title plays its named clip, drawn by a pose that follows the clip.
engine::TimelineAnimation* PlayTitle(GameObject& title, engine::Text* label, engine::Color outline) {
    // The label is styled in place, so the returned pointer can be dropped here; the score label
    // further down keeps it instead.
    ScreenLayout::AsDisplay(label, outline, 5.0f);
    auto* animation = title.AddComponent<engine::TimelineAnimation>();
    // A failed load leaves the animation without clips, but the component is still added and
    // returned, so the screen's title field is set either way.
    if (auto clips = engine::LoadTimelineClips("animation/ui/result_title"))
        animation->AddClips(std::move(*clips));
    title.AddComponent<engine::TimelinePose>();
    return animation;
}

// Draws the reward animation's state: a pop in, a rise, a fade; nothing while idle.
class RewardCoinMotion : public engine::Component {
  public:
    void Start() override {
        // The place from the table, {-100, -210}, is kept before the first move. LateUpdate writes
        // the same property it would otherwise have to read back, and adding the rise to a moving
        // value would let the coin drift further every frame.
        if (auto* rt = gameObject().GetComponent<engine::RectTransform>()) rest_ = rt->anchoredPosition;
    }
    void LateUpdate() override {
        auto* source = animator.get();
        auto* rt = gameObject().GetComponent<engine::RectTransform>();
        // Without an animator or a rect nothing is written, and the group stays at the full size
        // the table gave it.
        if (!source || !rt) return;
        // The name must match the state in the loaded controller. With any other name this is
        // false throughout and the coin stays at scale zero.
        const bool playing = source->currentState() == "getcoin";
        // Idle counts as the end of the motion: t is 1, which gives a scale of 0 and an opacity of
        // 0 below.
        const float t = playing ? source->normalizedTime() : 1.0f;
        const float pop = playing ? std::min(1.0f, t / 0.2f) : 0.0f;
        // The pop takes the first fifth of the state, and the sine term speeds up its middle. At t
        // = 0.1, pop is 0.5 and the scale is 0.5 * 1.2 = 0.6; at t = 0.2, pop is 1, the sine is
        // practically zero and the scale settles at 1.
        const float scale = playing ? pop * (1.0f + 0.2f * std::sin(pop * 3.14159265f)) : 0.0f;
        gameObject().SetLocalScale({scale, scale, 1.0f});
        // The rise is linear over the whole state: halfway through, y is -210 + 20 = -190.
        rt->anchoredPosition = {rest_.x, rest_.y + 40.0f * t};
        // Fully opaque up to t = 0.7, then a straight fade: t = 0.85 gives 0.15 / 0.3 = 0.5, and t
        // = 1 gives 0.
        const float alpha = t > 0.7f ? (1.0f - t) / 0.3f : 1.0f;
        // The fade reaches direct children alone, which suffices for the coin image and the amount
        // label. A graphic nested deeper would keep its opacity. Just the alpha is written, so the
        // label's gold tint survives.
        for (auto* child : gameObject().children())
            if (auto* graphic = child->GetComponent<engine::Graphic>()) graphic->color.a = alpha;
    }
    // Set by the builder right after the component is added; LateUpdate checks it each frame and
    // does nothing while it is empty.
    engine::Ref<engine::Animator> animator;

  private:
    engine::Vector2 rest_{};
};

}  // namespace

// The order of the steps matters: the layout has to exist before any path is looked up, the
// reward's animator before the motion that reads it, and the popup's fields before the popup is
// closed.
void BuildResultScreen(World& world, GameObject& screenRoot) {
    // The shop passes 20 here, so it opens over this screen.
    auto* screen = ScreenOn<UI_Result>(screenRoot, 10);

    const ScreenLayout b{world, ScreenAtlas()};
    // The entries carry no names of their own once stored, so position is what tells them apart.
    // Inserting or reordering one shifts what every later index means.
    screen->resultSpritePool = {
        b.SpriteNamed("result_shop_normal"),   b.SpriteNamed("result_shop_dino"),
        b.SpriteNamed("result_shop_fox"),      b.SpriteNamed("result_shop_tiger"),
        b.SpriteNamed("result_btn_y_b"),       b.SpriteNamed("result_btn_y"),
        b.SpriteNamed("result_coin"),          b.SpriteNamed("result_movie_off"),
        b.SpriteNamed("result_coin_off"),      b.SpriteNamed("result_movie"),
        b.SpriteNamed("result_gameover_mirn"),
    };
    // Lookups use the parent's path plus the name, which is why names may repeat in the table:
    // "sp_gameover/txt_title" and "sp_bestscore/txt_title" are two different labels.
    const BuiltLayout layout = BuildLayout(b, screenRoot, kResultLayout);

    // Both titles occupy the same spot and load the same clips, so each can be played on its own
    // by the screen; they differ in text, tint and outline.
    screen->sp_gameover =
        PlayTitle(layout["sp_gameover"], layout.label("sp_gameover/txt_title"), kInkOutline);
    screen->sp_bestscore =
        PlayTitle(layout["sp_bestscore"], layout.label("sp_bestscore/txt_title"), kGoldOutline);

    // The two pictures share one position and size, so showing both at once would stack them.
    screen->obj_bestmirn = &layout["img_panel/obj_bestmirn"];
    screen->obj_gameovermirn = layout.image("img_panel/obj_gameovermirn");
    GameObject& effect = layout["img_panel/obj_best_effect"];
    AddSparkles(effect, b.atlas.get(), {560.0f, 320.0f}, true);
    screen->obj_best_effect = &effect;
    // Two fields refer to one object, here and for the paper below. Hiding it through one of them
    // hides it for the other as well.
    screen->ptcBestscoreEffect = &effect;
    GameObject& paper = layout["img_panel/obj_best_effect_paper"];
    AddConfetti(paper, {760.0f, 420.0f});
    screen->obj_best_effect_paper = &paper;
    screen->ptcBestscorePaperEffect = &paper;
    screen->txt_score = ScreenLayout::AsDisplay(layout.label("img_panel/txt_score"), kInkOutline, 3.0f);
    screen->grp_topRank = &layout["img_panel/grp_topRank"];
    screen->txt_rank = layout.label("img_panel/grp_topRank/txt_rank");
    screen->txt_rankscore = layout.label("img_panel/grp_topRank/txt_rankscore");

    screen->txt_coin = layout.label("grp_coin/txt_coin");
    // The flare's element has the same anchor, position and size as the purse's coin, so the two
    // need to be moved together.
    screen->particleGetcoinEffect = AddCoinFlare(layout["grp_coin/particle_getcoin"], b.atlas.get());
    GameObject& reward = layout["grp_getcoin"];
    screen->text_coinReward = layout.label("grp_getcoin/text_coinReward");
    auto* rewardAnimator = reward.AddComponent<engine::Animator>();
    // Unscaled time lets the reward play at normal speed even when game time is slowed or stopped.
    rewardAnimator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    // Hidden until "getcoin"; the event at its second frame asks the result screen for the purse's flare.
    rewardAnimator->SetController(engine::AnimatorController::Load("animation/ui/result_reward", b.atlas));
    // The receiver of the clip's event goes on the same object as the animator.
    reward.AddComponent<AnimationEventCallback>();
    // The motion goes on the group itself, because it moves and scales its own object and fades
    // that object's children.
    reward.AddComponent<RewardCoinMotion>()->animator = rewardAnimator;
    screen->getcoinAnim = rewardAnimator;

    auto* bonus = layout.button("obj_bonusCoin");
    bonus->onClick.AddListener(Call(screen, &UI_Result::OnClick_BTN_Movie));
    screen->obj_bonusCoin = bonus;
    screen->txt_bonusCoin = layout.label("obj_bonusCoin/txt_coin");
    // The marker is a child of the bonus button, so it disappears along with the button and can
    // also be hidden alone.
    screen->obj_bonus = &layout["obj_bonusCoin/obj_bonus"];
    // The last argument follows the font size: 5 for the titles at 72, 3 for the score at 60 and
    // 1.5 for this label at 24.
    ScreenLayout::AsDisplay(layout.label("obj_bonusCoin/obj_bonus/txt_new"), kBadgeRedEdge, 1.5f);

    layout.button("btn_home")->onClick.AddListener(Call(screen, &UI_Result::OnClick_BTN_Home));
    layout.button("btn_shop")->onClick.AddListener(Call(screen, &UI_Result::OnClick_BTN_Shop));
    // The shop button's image is kept besides its listener, which gives the screen access to the
    // button's face.
    screen->obj_btn_shop = layout.image("btn_shop");
    layout.button("btn_restart")->onClick.AddListener(Call(screen, &UI_Result::OnClick_BTN_Restart));
    layout.button("btn_share")->onClick.AddListener(Call(screen, &UI_Result::OnClick_BTN_Share));

    // The share popup: a backdrop and a panel with the three services and a close control.
    const std::function<void()> share[3] = {Call(screen, &UI_Result::OnClick_BTN_Facebook),
                                            Call(screen, &UI_Result::OnClick_BTN_Twitter),
                                            Call(screen, &UI_Result::OnClick_BTN_Wirra)};
    // The callbacks are matched to the popup's service buttons by their place in the array, so the
    // two orders have to agree. The popup joins the root after all the table's rows and so lies
    // over them.
    const auto popup = b.SharePopupAt(
        &screenRoot, {"result_panel", {560.0f, 300.0f}, 90.0f, 0.6f, "result_btn_close", {-10.0f, -10.0f}},
        share, Call(screen, &UI_Result::OnClick_BTN_ShareClose));
    // The backdrop's object and the panel are stored separately, so the screen can address the
    // whole popup or the panel by itself.
    screen->obj_popup_share = &popup.backdrop->gameObject();
    screen->obj_popup_shareBtn = popup.panel;
    // Closing comes after both popup fields are set, since it works on the popup they refer to.
    screen->SetSharePopup(false);
    // The scene is built before the first frame, so the very first result already counts the play and
    // saves the run.
    screen->isStarted = true;
}

}  // namespace pimoly
