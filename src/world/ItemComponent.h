#pragma once

#include "platform/Object.h"

namespace engine {
class Animator;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace pimoly {

// One coin object of an item slot and the parts of it the slot switches.
struct ItemComponent {
    engine::Ref<engine::GameObject> obj_item;
    engine::Ref<engine::BoxCollider2D> comp_box;
    engine::Ref<engine::SpriteRenderer> comp_sprite;
    engine::Ref<engine::Animator> comp_anim;

    static ItemComponent From(engine::GameObject* object);

    bool shown() const { return obj_item && obj_item->activeSelf(); }
    void Show(bool isShown);
    void Fire(const char* trigger) const;
};

}  // namespace pimoly
