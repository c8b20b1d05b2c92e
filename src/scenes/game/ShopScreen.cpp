#include "scenes/game/ShopScreen.h"

#include <memory>
#include <string>

#include "game/GameData.h"
#include "platform/World.h"
#include "platform/animation/Tween.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiControls.h"
#include "platform/ui/UiGraphics.h"
#include "screens/AnimationEventCallback.h"
#include "screens/ScrollRectSnap.h"
#include "screens/UI_Shop.h"
#include "ui/LayoutTable.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenMotion.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::TextAlign;
using engine::Vector2;
using engine::World;
using Sprite = UI_Shop::ShopSpriteType;

constexpr float kSkinSpacing = 280.0f;
constexpr float kSkinSize = 110.0f;
// Where the skins' feet stand, below the middle of the list.
constexpr float kFeetY = -kSkinSize * 0.5f - 40.0f;
const Color kPurseInk = Color::FromRgba8(90, 58, 30);
const Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr const char* kView = "Panel/grp_scroll/Scroll_View";
constexpr const char* kContents = "Panel/grp_scroll/Scroll_View/Contents";

// The panel covers the whole screen and takes every touch the shop's controls do not. The sky over the
// field keeps its sun and clouds round on every screen shape; the purse sits at the top left, the title in
// the middle, the exit at the top right. The carousel runs across the whole width; the podium's top face
// under the enlarged skin is where the centred skin's feet stand. What the skins other than the normal
// one do (power coins start a dash) shows under it; buy and play share the place at the bottom, and one
// of them shows.
// clang-format off
const LayoutRow kShopLayout[] = {
    //    name             parent                      anchor     position                       size                    sprite / text
    Image("Panel",         "",                         kStretch,  {0.0f, 0.0f},                  {0.0f, 0.0f},           "shop_panel").TakesPointer(true),
    Image("img_sun",       "Panel",                    kTopRight, {-200.0f, -150.0f},            {220.0f, 220.0f},       "shop_sun"),
    Image("img_cloud_0",   "Panel",                    kTopLeft,  {150.0f, -190.0f},             {240.0f, 130.0f},       "shop_cloud"),
    Image("img_cloud_1",   "Panel",                    kTopRight, {-130.0f, -230.0f},            {180.0f, 98.0f},        "shop_cloud"),
    Image("grp_coin",      "Panel",                    kTopLeft,  {130.0f, -56.0f},              {200.0f, 64.0f},        "shop_coin_back"),
    Image("img_coin",      "Panel/grp_coin",           kLeft,     {32.0f, 0.0f},                 {50.0f, 50.0f},         "main_coin"),
    Label("txt_coin",      "Panel/grp_coin",           kLeft,     {124.0f, 0.0f},                {130.0f, 48.0f},        "0", 36.0f).Tinted(kPurseInk).Aligned(TextAlign::kLeft),
    Image("img_title",     "Panel",                    kTop,      {0.0f, -62.0f},                {360.0f, 100.0f},       "shop_title_normal"),
    Button("btn_exit",     "Panel",                    kTopRight, {-62.0f, -58.0f},              {96.0f, 96.0f},         "shop_btn_exit"),
    Element("grp_scroll",  "Panel",                    kAcross,   {0.0f, 30.0f},                 {0.0f, 280.0f}),
    Image("img_light",     "Panel/grp_scroll",         kMiddle,   {0.0f, 10.0f},                 {400.0f, 320.0f},       "shop_light"),
    Image("img_center",    "Panel/grp_scroll",         kMiddle,   {0.0f, kFeetY - 13.0f},        {300.0f, 86.0f},        "shop_center"),
    Image("Scroll_View",   "Panel/grp_scroll",         kStretch,  {0.0f, 0.0f},                  {0.0f, 0.0f},           "").TakesPointer(true).Tinted(kClear),
    Element("Contents",    kView,                      kMiddle,   {0.0f, 0.0f},                  {kSkinSize, kSkinSize}),
    Image("img_tamo_0",    kContents,                  kMiddle,   {0.0f * kSkinSpacing, kFeetY}, {kSkinSize, kSkinSize}, "").TakesPointer(false),
    Image("img_tamo_1",    kContents,                  kMiddle,   {1.0f * kSkinSpacing, kFeetY}, {kSkinSize, kSkinSize}, "").TakesPointer(false),
    Image("img_tamo_2",    kContents,                  kMiddle,   {2.0f * kSkinSpacing, kFeetY}, {kSkinSize, kSkinSize}, "").TakesPointer(false),
    Image("img_tamo_3",    kContents,                  kMiddle,   {3.0f * kSkinSpacing, kFeetY}, {kSkinSize, kSkinSize}, "").TakesPointer(false),
    Image("grp_power",     "Panel",                    kMiddle,   {0.0f, -148.0f},               {340.0f, 46.0f},        "shop_power_back"),
    Image("img_power",     "Panel/grp_power",          kLeft,     {26.0f, 0.0f},                 {58.0f, 48.0f},         "shop_power"),
    Label("txt_power",     "Panel/grp_power",          kLeft,     {185.0f, 1.0f},                {270.0f, 40.0f},        "Power coins: DASH!", 22.0f).Tinted(kPurseInk).Localised(ScreenTextID::COMM_SHOP_DASH),
    Element("grp_button",  "Panel",                    kBottom,   {0.0f, 84.0f},                 {320.0f, 120.0f}),
    Button("btn_buy",      "Panel/grp_button",         kMiddle,   {0.0f, 0.0f},                  {300.0f, 110.0f},       "shop_btn_buy"),
    Label("txt_buy",       "Panel/grp_button/btn_buy", kLeft,     {72.0f, 4.0f},                 {120.0f, 56.0f},        "BUY", 40.0f).Localised(ScreenTextID::COMM_BUY),
    Image("img_coin",      "Panel/grp_button/btn_buy", kLeft,     {162.0f, 4.0f},                {46.0f, 46.0f},         "main_coin"),
    // The price is the game data's, written once the shop is built.
    Label("txt_coin",      "Panel/grp_button/btn_buy", kLeft,     {240.0f, 4.0f},                {96.0f, 56.0f},         "", 38.0f).Aligned(TextAlign::kLeft),
    Button("btn_play",     "Panel/grp_button",         kMiddle,   {0.0f, 0.0f},                  {300.0f, 110.0f},       "shop_btn_play").Hidden(),
};
// clang-format on

const char* const kSkinFrames[] = {"shop_normal_{0}", "shop_dino_{0}", "shop_fox_{0}", "shop_tiger_{0}"};

}  // namespace

void BuildShopScreen(World& world, GameObject& shopRoot) {
    auto* shop = ScreenOn<UI_Shop>(shopRoot, 20);  // over the screen it opens from

    const ScreenLayout b{world, ScreenAtlas()};
    shop->shopSpritePool = {
        b.SpriteNamed("shop_title_normal"),   b.SpriteNamed("shop_title_dino"),
        b.SpriteNamed("shop_title_fox"),      b.SpriteNamed("shop_title_tiger"),
        b.SpriteNamed("shop_title_question"), b.SpriteNamed("shop_btn_buy_b"),
        b.SpriteNamed("shop_btn_buy"),
    };
    const BuiltLayout layout = BuildLayout(b, shopRoot, kShopLayout);

    auto* title = layout.image("Panel/img_title");
    title->preserveAspect = true;
    AddSlideMotion(title->gameObject(), SlideMotion::kShopPop, {}, true);
    layout.button("Panel/btn_exit")->onClick.AddListener(Call(shop, &UI_Shop::OnClick_BTN_Exit));

    GameObject& view = layout[kView];
    auto* contents = layout.rect(kContents);
    auto* scrollRect = view.AddComponent<engine::ScrollRect>();
    scrollRect->content = contents;
    scrollRect->horizontal = true;
    scrollRect->vertical = false;
    // The snap does the settling; coasting would fight it.
    scrollRect->inertia = false;
    auto* snap = view.AddComponent<ScrollRectSnap>();
    snap->panel = contents;
    snap->center = layout.rect("Panel/grp_scroll/img_center");
    engine::Ref<ScrollRectSnap> snapRef(snap);
    scrollRect->onBeginDrag.AddListener([snapRef](Vector2) {
        if (auto* s = snapRef.get()) s->StartDrag();
    });
    scrollRect->onEndDrag.AddListener([snapRef](Vector2) {
        if (auto* s = snapRef.get()) s->EndDrag();
    });
    for (int i = 0; i < 4; ++i) {
        const std::string path = std::string(kContents) + "/img_tamo_" + std::to_string(i);
        auto* image = layout.image(path);
        // The skin's feet stand on the marker whatever its scale: the pivot is at the bottom.
        layout.rect(path)->pivot = {0.5f, 0.0f};
        image->preserveAspect = true;
        ImageAnimation::OnImage(*image, nullptr, kSkinFrames[i], 4, 8);
        snap->img_characters.emplace_back(image);
    }

    AddSlideMotion(layout["Panel/grp_power"], SlideMotion::kShopPop, {}, true);
    GameObject& buttons = layout["Panel/grp_button"];
    // The end of the buttons' closing hides the shop.
    AddSlideMotion(buttons, SlideMotion::kShopPop, {}, true, "CloseShop");
    buttons.AddComponent<AnimationEventCallback>();

    auto* buy = layout.button("Panel/grp_button/btn_buy");
    buy->onClick.AddListener(Call(shop, &UI_Shop::OnClick_BTN_Buy));
    // The greyed face is its own sprite; the state tint would fade it a second time.
    buy->disabledColor = Color::White();
    auto* data = GameData::instance();
    const int32_t price = data ? data->purchaseValue : GameData::Defaults::purchaseValue;
    layout.label("Panel/grp_button/btn_buy/txt_coin")->SetText(std::to_string(price));
    layout.button("Panel/grp_button/btn_play")->onClick.AddListener(Call(shop, &UI_Shop::OnClick_BTN_Play));

    shopRoot.SetActive(false);
}

}  // namespace pimoly
