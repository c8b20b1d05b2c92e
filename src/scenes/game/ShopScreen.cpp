#include "scenes/game/ShopScreen.h"

#include <memory>
#include <string>

#include "game/GameData.h"
#include "platform/Resources.h"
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
#include "ui/ScreenLayout.h"
#include "ui/ScreenMotion.h"
#include "world/ImageAnimation.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::World;
using Sprite = UI_Shop::ShopSpriteType;

constexpr float kSkinSpacing = 280.0f;
constexpr float kSkinSize = 110.0f;
// Where the skins' feet stand, below the middle of the list.
constexpr float kFeetY = -kSkinSize * 0.5f - 40.0f;
const Color kPurseInk = Color::FromRgba8(90, 58, 30);

const char* const kSkinFrames[] = {"shop_normal_{0}", "shop_dino_{0}", "shop_fox_{0}", "shop_tiger_{0}"};

}  // namespace

void BuildShopScreen(World& world, GameObject& shopRoot) {
    auto* shop = shopRoot.GetComponent<UI_Shop>();
    if (!shop) shop = shopRoot.AddComponent<UI_Shop>();
    // Over the screen it opens from.
    ScreenCanvas(shopRoot, 20);

    const ScreenLayout b{world, engine::Resources::LoadAtlas("atlas/atl_ui")};
    shop->shopSpritePool = {
        b.SpriteNamed("shop_title_normal"),   b.SpriteNamed("shop_title_dino"),
        b.SpriteNamed("shop_title_fox"),      b.SpriteNamed("shop_title_tiger"),
        b.SpriteNamed("shop_title_question"), b.SpriteNamed("shop_btn_buy_b"),
        b.SpriteNamed("shop_btn_buy"),
    };
    GameObject* root = &shopRoot;

    // The panel covers the whole screen and takes every touch the shop's controls do not.
    auto* panel =
        b.ImageAt("Panel", root, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f}, "shop_panel", true);
    GameObject* panelObject = &panel->gameObject();
    // The sky over the field keeps its sun and clouds round on every screen shape.
    b.ImageAt("img_sun", panelObject, AnchorPresets::TopRight, {-200.0f, -150.0f}, {220.0f, 220.0f},
              "shop_sun");
    b.ImageAt("img_cloud_0", panelObject, AnchorPresets::TopLeft, {150.0f, -190.0f}, {240.0f, 130.0f},
              "shop_cloud");
    b.ImageAt("img_cloud_1", panelObject, AnchorPresets::TopRight, {-130.0f, -230.0f}, {180.0f, 98.0f},
              "shop_cloud");

    // Purse at the top left, title in the middle, exit at the top right.
    auto* coin = b.ImageAt("grp_coin", panelObject, AnchorPresets::TopLeft, {130.0f, -56.0f}, {200.0f, 64.0f},
                           "shop_coin_back");
    b.ImageAt("img_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {32.0f, 0.0f}, {50.0f, 50.0f},
              "main_coin");
    auto* coins = b.Label("txt_coin", &coin->gameObject(), AnchorPresets::MiddleLeft, {124.0f, 0.0f},
                          {130.0f, 48.0f}, "0", 36.0f, kPurseInk);
    coins->alignment = engine::TextAlign::kLeft;

    auto* title = b.ImageAt("img_title", panelObject, AnchorPresets::TopCenter, {0.0f, -62.0f},
                            {360.0f, 100.0f}, "shop_title_normal");
    title->preserveAspect = true;
    AddSlideMotion(title->gameObject(), SlideMotion::kShopPop, {}, true);

    b.ButtonAt("btn_exit", panelObject, AnchorPresets::TopRight, {-62.0f, -58.0f}, {96.0f, 96.0f},
               "shop_btn_exit", Call(shop, &UI_Shop::OnClick_BTN_Exit));

    // The carousel runs across the whole width; its centre marker stands under the enlarged skin.
    auto* scrollGroup =
        b.Element("grp_scroll", panelObject, AnchorPresets::HorStretchMiddle, {0.0f, 30.0f}, {0.0f, 280.0f});
    GameObject* scrollObject = &scrollGroup->gameObject();
    b.ImageAt("img_light", scrollObject, AnchorPresets::MiddleCenter, {0.0f, 10.0f}, {400.0f, 320.0f},
              "shop_light");
    // The podium's top face is where the centred skin's feet stand.
    auto* centre = b.ImageAt("img_center", scrollObject, AnchorPresets::MiddleCenter, {0.0f, kFeetY - 13.0f},
                             {300.0f, 86.0f}, "shop_center");
    auto* view = b.ImageAt("Scroll_View", scrollObject, AnchorPresets::StretchAll, {0.0f, 0.0f}, {0.0f, 0.0f},
                           "", true);
    view->color = Color{0.0f, 0.0f, 0.0f, 0.0f};
    GameObject* viewObject = &view->gameObject();
    auto* contents =
        b.Element("Contents", viewObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {kSkinSize, kSkinSize});
    auto* scrollRect = viewObject->AddComponent<engine::ScrollRect>();
    scrollRect->content = contents;
    scrollRect->horizontal = true;
    scrollRect->vertical = false;
    // The snap does the settling; coasting would fight it.
    scrollRect->inertia = false;
    auto* snap = viewObject->AddComponent<ScrollRectSnap>();
    snap->panel = contents;
    snap->center = centre->gameObject().GetComponent<engine::RectTransform>();
    engine::Ref<ScrollRectSnap> snapRef(snap);
    scrollRect->onBeginDrag.AddListener([snapRef](Vector2) {
        if (auto* s = snapRef.get()) s->StartDrag();
    });
    scrollRect->onEndDrag.AddListener([snapRef](Vector2) {
        if (auto* s = snapRef.get()) s->EndDrag();
    });
    for (int i = 0; i < 4; ++i) {
        const std::string name = "img_tamo_" + std::to_string(i);
        // The skin's feet stand on the marker whatever its scale: the pivot is at the bottom.
        auto* image = b.ImageAt(name.c_str(), &contents->gameObject(), AnchorPresets::MiddleCenter,
                                {kSkinSpacing * static_cast<float>(i), kFeetY}, {kSkinSize, kSkinSize}, "");
        auto* rt = image->gameObject().GetComponent<engine::RectTransform>();
        rt->pivot = {0.5f, 0.0f};
        image->preserveAspect = true;
        image->raycastTarget = false;
        auto* frames = image->gameObject().AddComponent<ImageAnimation>();
        frames->spriteName = kSkinFrames[i];
        frames->frameMax = 4;
        frames->spritePerFrame = 8;
        frames->uiImage = image;
        snap->img_characters.emplace_back(image);
    }

    // What the skins other than the normal one do: power coins start a dash.
    auto* power = b.ImageAt("grp_power", panelObject, AnchorPresets::MiddleCenter, {0.0f, -148.0f},
                            {340.0f, 46.0f}, "shop_power_back");
    GameObject* powerObject = &power->gameObject();
    b.ImageAt("img_power", powerObject, AnchorPresets::MiddleLeft, {26.0f, 0.0f}, {58.0f, 48.0f},
              "shop_power");
    auto* powerLabel = b.Label("txt_power", powerObject, AnchorPresets::MiddleLeft, {185.0f, 1.0f},
                               {270.0f, 40.0f}, "Power coins: DASH!", 22.0f, kPurseInk);
    powerLabel->gameObject().AddComponent<LocaleText>()->id = ScreenTextID::COMM_SHOP_DASH;
    AddSlideMotion(*powerObject, SlideMotion::kShopPop, {}, true);

    // Buy and play share the place at the bottom; one of them shows.
    auto* buttons =
        b.Element("grp_button", panelObject, AnchorPresets::BottomCenter, {0.0f, 84.0f}, {320.0f, 120.0f});
    GameObject* buttonsObject = &buttons->gameObject();
    // The end of the buttons' closing hides the shop.
    AddSlideMotion(*buttonsObject, SlideMotion::kShopPop, {}, true, "CloseShop");
    buttonsObject->AddComponent<AnimationEventCallback>();

    auto* buy = b.ButtonAt("btn_buy", buttonsObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f},
                           {300.0f, 110.0f}, "shop_btn_buy", Call(shop, &UI_Shop::OnClick_BTN_Buy));
    // The greyed face is its own sprite; the state tint would fade it a second time.
    buy->disabledColor = Color::White();
    GameObject* buyObject = &buy->gameObject();
    b.Label("txt_buy", buyObject, AnchorPresets::MiddleLeft, {72.0f, 4.0f}, {120.0f, 56.0f}, "BUY", 40.0f)
        ->gameObject()
        .AddComponent<LocaleText>()
        ->id = ScreenTextID::COMM_BUY;
    b.ImageAt("img_coin", buyObject, AnchorPresets::MiddleLeft, {162.0f, 4.0f}, {46.0f, 46.0f}, "main_coin");
    auto* data = GameData::instance();
    const int32_t price = data ? data->purchaseValue : GameData::Defaults::purchaseValue;
    auto* priceLabel = b.Label("txt_coin", buyObject, AnchorPresets::MiddleLeft, {240.0f, 4.0f},
                               {96.0f, 56.0f}, std::to_string(price).c_str(), 38.0f);
    priceLabel->alignment = engine::TextAlign::kLeft;
    b.ButtonAt("btn_play", buttonsObject, AnchorPresets::MiddleCenter, {0.0f, 0.0f}, {300.0f, 110.0f},
               "shop_btn_play", Call(shop, &UI_Shop::OnClick_BTN_Play))
        ->gameObject()
        .SetActive(false);

    shopRoot.SetActive(false);
}

}  // namespace pimoly
