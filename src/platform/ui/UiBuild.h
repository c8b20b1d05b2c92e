#pragma once

#include "platform/World.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/ui/Canvas.h"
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

// A screen of the platform's own over everything of the game: a root kept across scene loads with a canvas
// of 640 units in height at that sorting order, and a backdrop of that colour that takes the pointer, so
// nothing under it is pressed.
inline GameObject* OverlayRoot(World& world, const char* name, int sortingOrder, Color backdrop) {
    auto* root = world.CreateGameObject(name);
    world.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {1136.0f, 640.0f};
    canvas->matchWidthOrHeight = 1.0f;
    canvas->sortingOrder = sortingOrder;
    ImageAt(world, nullptr, "obj_backdrop", root, AnchorPresets::StretchAll, {}, {}, nullptr, true)->color =
        backdrop;
    return root;
}

}  // namespace engine::uibuild
