#pragma once

#include <vector>

#include "platform/Object.h"

namespace engine {
class Collider2D;
}

namespace pimoly {

// A player of our own for soak runs, benchmarks and an attract mode: it reads the world ahead of the
// runner and taps through the real input path when a hole or a standing obstacle is about to arrive.
class Autopilot : public engine::Component {
  public:
    void Awake() override;
    void Update() override;

    bool active = false;
    // How far ahead a danger is seen, in seconds of game time at the world's scroll speed.
    float leadSeconds = 0.10f;
    // Taps made so far (for tests and the dump).
    int taps = 0;

  private:
    bool DangerAhead() const;
    // Taps the main menu's start button through the input path.
    void PressStart();
    double nextStartPress_ = 0.0;
    mutable std::vector<engine::Collider2D*> found_;  // kept, so a frame does not allocate
};

}  // namespace pimoly
