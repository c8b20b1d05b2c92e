#pragma once

#include <string_view>

#include "platform/World.h"

namespace engine {

// The single-instance rule of the game's managers: the registered instance, or when none is registered
// (or it was destroyed), the component of that type on the active scene object with that name.
template <class T>
T* RegisteredOrNamed(const Ref<T>& registered, std::string_view objectName) {
    if (T* t = registered.get()) return t;
    World* world = World::Current();
    if (!world) return nullptr;
    GameObject* object = world->Find(objectName);
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace engine
