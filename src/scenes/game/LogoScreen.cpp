#include "scenes/game/LogoScreen.h"

#include <memory>
#include <utility>

#include "game/SceneLoadManager.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/animation/TimelineAnimation.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "ui/ScreenLayout.h"

namespace pimoly {

namespace {

using engine::AnchorPresets;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

// A character's picture at this height, in the sprite's own proportions.
engine::Image* Character(const ScreenLayout& b, const char* name, GameObject* parent, Vector2 pos,
                         std::shared_ptr<const engine::Sprite> sprite, float height) {
    const Vector2 design = sprite ? sprite->designSize() : Vector2{height, height};
    const float width = design.y > 0.0f ? design.x * height / design.y : height;
    auto* image = b.ImageAt(name, parent, AnchorPresets::MiddleCenter, pos, {width, height}, nullptr, false);
    image->sprite = std::move(sprite);
    return image;
}

}  // namespace

void BuildLogoScreen(engine::World& world, GameObject& screenRoot) {
    ScreenCanvas(screenRoot, 10);
    const ScreenLayout b{world, engine::Resources::LoadAtlas("atlas/atl_ui")};
    const auto tamo = engine::Resources::LoadAtlas("atlas/tamo_normal");
    const auto mirn = engine::Resources::LoadAtlas("atlas/tamo_mirn");

    // Everything hangs off one group at the middle of the screen, a little above the ground.
    GameObject* group =
        &b.Element("grp_logo", &screenRoot, AnchorPresets::MiddleCenter, {0.0f, 70.0f}, {760.0f, 360.0f})
             ->gameObject();
    // Mirn comes first, so that she starts behind the title; SetMirnZ brings her in front.
    auto* mirnPart =
        Character(b, "img_logo_mirn", group, {318.0f, 112.0f}, mirn ? mirn->Get("jump_0") : nullptr, 120.0f);
    auto* title =
        b.ImageAt("img_logo", group, AnchorPresets::MiddleCenter, {0.0f, 10.0f}, {560.0f, 200.0f}, "ui_logo");
    auto* tamoPart =
        Character(b, "img_logo_tamo", group, {-300.0f, -78.0f}, tamo ? tamo->Get("jump_0") : nullptr, 130.0f);
    auto* line = ScreenLayout::AsDisplay(b.Label("txt_logo_line", group, AnchorPresets::MiddleCenter,
                                                 {24.0f, -118.0f}, {420.0f, 56.0f}, "with Mirn", 42.0f),
                                         Color::FromRgba8(92, 52, 140), 3.5f);

    screenRoot.AddComponent<UI_Logo>();
    auto* animation = screenRoot.AddComponent<engine::TimelineAnimation>();
    if (auto clips = engine::LoadTimelineClips("animation/ui/logo")) animation->AddClips(std::move(*clips));
    auto* logo = screenRoot.AddComponent<Logo>();
    logo->m_logoMirnTr = &mirnPart->gameObject();
    logo->m_spFade = animation;
    logo->AddPart("title", title->gameObject());
    logo->AddPart("tamo", tamoPart->gameObject());
    logo->AddPart("mirn", mirnPart->gameObject());
    logo->AddPart("line", line->gameObject());
}

}  // namespace pimoly
