#pragma once

#include "platform/Instance.h"

namespace pimoly {

// The application controller: owns the player's progress in memory and the application status.
class GameController : public engine::Component {
  public:
    static GameController* instance() { return engine::RegisteredOrNamed(s_instance, "GameController"); }

    void Awake() override { s_instance = this; }

    // Settings switches (persisted by the save record).
    bool isBGMSound = true;
    bool isEffectSound = true;

  private:
    static inline engine::Ref<GameController> s_instance;
};

}  // namespace pimoly
