#pragma once

#include "platform/Object.h"

namespace pimoly {

// The main-menu scenery in front of the ground; it slides away when a run starts.
class MainSceneEffect : public engine::Component {
  public:
    void StartIngame() { isStartEffect = true; }
    void Initialize() { isStartEffect = false; }

    engine::Ref<engine::GameObject> obj_wood;
    bool isStartEffect = false;
};

}  // namespace pimoly
