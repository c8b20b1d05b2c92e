#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace pimoly {

// Frames the world for any screen shape. The camera keeps the left edge of the view where the ground rows
// begin and wrap, so a wide screen shows its extra width ahead of the runner instead of an empty band
// behind it. The view-sized backdrops (the sky picture, the Mirn glow, the dash lines) follow the camera
// and widen with the view, since their pictures are made for 16:9.
class WideScreenFraming : public engine::Component {
  public:
    void Start() override { Frame(); }
    void LateUpdate() override { Frame(); }
    void Follow(engine::GameObject* backdrop);

    float centreX = 0.0f;
    // The first ground block's left edge.
    float leftEdgeX = -6.3f;
    // The width the backdrops are drawn for (16:9 at the camera's size of 4).
    float backdropWidth = 14.2f;

  private:
    struct Follower {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 basePosition;
        engine::Vector3 baseScale;
    };
    void Frame();
    std::vector<Follower> followers_;
};

}  // namespace pimoly
