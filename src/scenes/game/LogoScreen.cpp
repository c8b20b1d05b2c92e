#include "scenes/game/LogoScreen.h"

#include <memory>
#include <utility>

#include "game/SceneLoadManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "ui/LayoutTable.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using namespace layout_anchors;

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;

// Everything hangs off one group at the middle of the screen, a little above the ground. Mirn comes first,
// so that she starts behind the title (SetMirnZ brings her in front); the characters' widths follow their
// pictures.
// clang-format off
const LayoutRow kLogoLayout[] = {
    //      name             parent      anchor   position           size              sprite / text
    Element("grp_logo",      "",         kMiddle, {0.0f, 70.0f},     {760.0f, 360.0f}),
    Image("img_logo_mirn",   "grp_logo", kMiddle, {318.0f, 112.0f},  {120.0f, 120.0f}, "").TakesPointer(false),
    Image("img_logo",        "grp_logo", kMiddle, {0.0f, 10.0f},     {560.0f, 200.0f}, "ui_logo"),
    Image("img_logo_tamo",   "grp_logo", kMiddle, {-300.0f, -78.0f}, {130.0f, 130.0f}, "").TakesPointer(false),
    Label("txt_logo_line",   "grp_logo", kMiddle, {24.0f, -118.0f},  {420.0f, 56.0f},  "with Mirn", 42.0f),
};
// clang-format on

// Shows a character's sprite at its row's height, in the sprite's own proportions.
engine::Image* Character(engine::Image* image, std::shared_ptr<const engine::Sprite> sprite) {
    auto* rt = image->gameObject().GetComponent<engine::RectTransform>();
    const float height = rt->sizeDelta.y;
    const engine::Vector2 design = sprite ? sprite->designSize() : engine::Vector2{height, height};
    rt->sizeDelta.x = design.y > 0.0f ? design.x * height / design.y : height;
    image->sprite = std::move(sprite);
    return image;
}

}  // namespace

void BuildLogoScreen(engine::World& world, GameObject& screenRoot) {
    ScreenCanvas(screenRoot, 10);
    const ScreenLayout b{world, ScreenAtlas()};
    const BuiltLayout layout = BuildLayout(b, screenRoot, kLogoLayout);
    const auto tamo = ScreenAtlas("tamo_normal");
    const auto mirn = ScreenAtlas("tamo_mirn");
    auto* mirnPart = Character(layout.image("grp_logo/img_logo_mirn"), mirn ? mirn->Get("jump_0") : nullptr);
    auto* tamoPart = Character(layout.image("grp_logo/img_logo_tamo"), tamo ? tamo->Get("jump_0") : nullptr);
    auto* line =
        ScreenLayout::AsDisplay(layout.label("grp_logo/txt_logo_line"), Color::FromRgba8(92, 52, 140), 3.5f);

    screenRoot.AddComponent<UI_Logo>();
    auto* animation = screenRoot.AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/logo")) animation->AddClips(std::move(*clips));
    auto* logo = screenRoot.AddComponent<Logo>();
    logo->m_logoMirnTr = &mirnPart->gameObject();
    logo->m_spFade = animation;
    logo->AddPart("title", layout["grp_logo/img_logo"]);
    logo->AddPart("tamo", tamoPart->gameObject());
    logo->AddPart("mirn", mirnPart->gameObject());
    logo->AddPart("line", line->gameObject());
}

}  // namespace pimoly
