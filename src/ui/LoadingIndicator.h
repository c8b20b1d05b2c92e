#pragma once

#include <array>

#include "platform/Object.h"
#include "platform/World.h"
#include "platform/ui/UiGraphics.h"

namespace pimoly {

// The busy sign over every screen while a service answers: a dimmed backdrop that keeps touches away and
// three dots that light in turn, in real time so it moves while the game is paused.
class LoadingIndicator : public engine::Component {
  public:
    void OnEnable() override { elapsed_ = 0.0f; }
    void Update() override;

    std::array<engine::Ref<engine::Image>, 3> dots;

  private:
    float elapsed_ = 0.0f;
};

// Builds "obj_loading" under the screen controller's object, hidden, and returns it.
engine::GameObject* BuildLoadingIndicator(engine::World& world, engine::GameObject& parent);

}  // namespace pimoly
