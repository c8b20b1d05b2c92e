#pragma once

#include "platform/Object.h"

namespace pimoly {

class MapPreset;

// Carries one preset left at the game speed; once it has left the screen it jumps three strip lengths
// ahead and has the map controller lay it out anew.
class MapScroll : public engine::Component {
  public:
    void Start() override;

    void UpdateScroll();

    engine::Ref<MapPreset> mPreset;
    float range = -13.5f;
    float tileLength = 0.0f;
    float blockSize = 0.0f;
    float reposition = 0.0f;

  private:
    void MoveScroll();
};

}  // namespace pimoly
