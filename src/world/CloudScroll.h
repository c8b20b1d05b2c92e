#pragma once

#include "platform/Object.h"

namespace pimoly {

// One cloud or far-background layer drifting slowly left behind the ground and coming back at the right.
class CloudScroll : public engine::Component {
  public:
    static constexpr float kWrapX = 11.36f;

    void UpdateScroll();

    float speed = 0.8f;
    bool movaleAtMain = true;
};

}  // namespace pimoly
