#pragma once

#include <array>

#include "platform/Object.h"

namespace pimoly {

// The stars circling the runner after it ran into an obstacle.
class PlayerStun : public engine::Component {
  public:
    // Over Mirn or over Tamo.
    void SetPosition(bool isMirn) {
        gameObject().SetLocalPosition(isMirn ? positionInfo[1] : positionInfo[0]);
    }
    void Play() { gameObject().SetActive(true); }
    void Stop() { gameObject().SetActive(false); }

    std::array<engine::Vector3, 2> positionInfo{engine::Vector3{-1.25f, 1.32f, 0.0f},
                                                engine::Vector3{-1.203f, 0.719f, 0.0f}};
};

}  // namespace pimoly
