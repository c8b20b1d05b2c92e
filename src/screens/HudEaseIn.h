#pragma once

#include <initializer_list>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class RectTransform;
}

namespace pimoly {

// Brings the HUD's corner panels on stage each time the screen is shown: panels glide in from just off
// their edge with an ease-out, buttons pop up from a smaller size in their own place. Only the drawing
// moves: the labels read the same from the first frame, and a button's centre never leaves its place, so
// a touch on it lands from the first frame too.
class HudEaseIn : public engine::Component {
  public:
    struct Part {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 rest;  // where it stands once in
        engine::Vector2 away;  // its offset from there when it starts; zero for a pop
        bool pop = false;
        float delay = 0.0f;
    };

    // Adds the named children of the screen; names the screen lacks are skipped.
    void Slide(std::initializer_list<const char*> names, engine::Vector2 away, float delay);
    void Pop(std::initializer_list<const char*> names, float delay);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // Seconds each part takes to come in, real time.
    float duration = 0.32f;
    // A pop starts at this fraction of the full size.
    float popFrom = 0.55f;
    bool isRunning() const { return running_; }
    const std::vector<Part>& parts() const { return parts_; }

  private:
    void Pose(float elapsed);

    std::vector<Part> parts_;
    float elapsed_ = 0.0f;
    bool running_ = false;
};

}  // namespace pimoly
