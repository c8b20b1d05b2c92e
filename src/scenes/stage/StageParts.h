#pragma once

#include "platform/Math.h"
#include "platform/World.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"

namespace scenes::stage_parts {

// What the world and the runner are built from: objects placed under a parent, sprites drawn in an order.
inline engine::GameObject* Child(engine::World& world, const char* name, engine::GameObject* parent,
                                 engine::Vector3 local = {}) {
    engine::GameObject* o = world.CreateGameObject(name, parent);
    o->SetLocalPosition(local);
    return o;
}

inline engine::SpriteRenderer* Sprite(engine::GameObject* o, const engine::SpriteAtlas* atlas,
                                      const char* sprite, int order, engine::Vector2 size) {
    auto* r = o->AddComponent<engine::SpriteRenderer>();
    r->SetSprite(atlas, sprite, size);
    r->sortingOrder = order;
    return r;
}

}  // namespace scenes::stage_parts
