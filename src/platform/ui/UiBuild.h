#pragma once

#include "platform/World.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGraphics.h"

namespace engine::uibuild {

// The pieces the platform's own screens (the game services' screens, the house ads) are laid out from: an
// element at an anchor of its parent, an image of an atlas's sprite on one, a label on one.
inline RectTransform* Element(World& world, const char* name, GameObject* parent, AnchorPresets preset,
                              Vector2 pos, Vector2 size) {
    auto* object = world.CreateGameObject(name, parent);
    auto* rt = object->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    RectTransformExtensions::SetAnchor(*rt, preset, pos.x, pos.y);
    return rt;
}

inline Image* ImageAt(World& world, const SpriteAtlas* atlas, const char* name, GameObject* parent,
                      AnchorPresets preset, Vector2 pos, Vector2 size, const char* sprite,
                      bool raycast = false) {
    auto* image = Element(world, name, parent, preset, pos, size)->gameObject().AddComponent<Image>();
    image->sprite = atlas && sprite ? atlas->Get(sprite) : nullptr;
    image->raycastTarget = raycast;
    return image;
}

// Labels never take the pointer from what is under them.
inline Text* Label(World& world, const char* name, GameObject* parent, AnchorPresets preset, Vector2 pos,
                   Vector2 size, float fontSize, Color color, TextAlign align = TextAlign::kLeft) {
    auto* label = Element(world, name, parent, preset, pos, size)->gameObject().AddComponent<Text>();
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = align;
    label->raycastTarget = false;
    return label;
}

}  // namespace engine::uibuild
