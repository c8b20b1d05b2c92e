#pragma once

#include "platform/Object.h"

namespace pimoly {

// The main-menu scenery in front of the ground; it slides away at the ground's speed when a run starts.
class MainSceneEffect : public engine::Component {
  public:
    void Start() override;
    void OnEnable() override { Initialize(); }
    void Update() override { UpdateScroll(); }

    void Initialize();
    void StartIngame() { isStartEffect = true; }
    void UpdateScroll();

    engine::Ref<engine::GameObject> obj_mirn;
    engine::Ref<engine::GameObject> obj_wood;
    float origin_wood_pos = -3.56f;
    float range = -15.0f;
    bool isStartEffect = false;
    engine::Vector3 origin_mirn_pos{3.59f, -1.82f, -7.0f};
};

}  // namespace pimoly
