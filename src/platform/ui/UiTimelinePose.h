#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class Graphic;
class Image;
class RectTransform;
class Sprite;
class TimelineAnimation;

// Puts the playing clip of the TimelineAnimation on the same object onto what is drawn, after every
// Update of the frame. The properties:
//   "x", "y"              canvas units added to the rest anchored position
//   "scale"               multiplies the rest scale on both axes; "scaleX", "scaleY" multiply one axis more
//   "alpha"               multiplies the rest alpha of every Image and Text on the object and below it
//   "frame"               the index into `frames` of the sprite the object's own Image shows
// A property no key animates stays at (or goes back to) its rest value. The rest values are what the
// element holds when the pose starts; a value that something else writes while the pose holds becomes the
// new rest, so layout code can keep moving the element.
class TimelinePose : public Component {
  public:
    // The sprites "frame" picks (a blink, a sleeping face); frame values round down and clamp.
    std::vector<std::shared_ptr<const Sprite>> frames;

    void OnEnable() override;
    void LateUpdate() override;
    // A hidden element goes back to its rest pose, so it shows right when it comes back.
    void OnDisable() override;

    // Poses the element from the animation now; LateUpdate calls it every frame.
    void Apply();
    // Everything back to its rest value.
    void Restore();

  private:
    struct Fade {
        Ref<Graphic> graphic;
        float rest = 1.0f;
        float written = 1.0f;
        bool posed = false;
    };

    Ref<TimelineAnimation> animation_;
    Ref<RectTransform> rect_;
    Ref<Image> image_;
    std::vector<Fade> fades_;

    Vector2 restPosition_;
    Vector2 writtenPosition_;
    bool positionPosed_ = false;
    Vector3 restScale_{1.0f, 1.0f, 1.0f};
    Vector3 writtenScale_{1.0f, 1.0f, 1.0f};
    bool scalePosed_ = false;
    std::shared_ptr<const Sprite> restSprite_;
    const Sprite* writtenSprite_ = nullptr;
    bool framePosed_ = false;
};

}  // namespace engine
