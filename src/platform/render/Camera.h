#pragma once

#include <cstdint>

#include "platform/World.h"
#include "platform/render/CameraView.h"
#include "platform/render/Drawable.h"

namespace engine {

class RenderSystem;

// An orthographic camera centred on its object. The conversions use the world's screen for the aspect
// ratio; screen points are logical pixels from the top left, viewport points 0..1 from the bottom left.
// z is carried through as the distance along the view axis (world z minus the camera's z).
class Camera : public Component {
  public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    // Half the view height in world units: 3.2 makes one unit 100 logical pixels.
    float orthographicSize = 3.2f;
    Color backgroundColor = Color::Black();

    // The first active camera tagged MainCamera, else the first active camera, else null. Cameras are
    // known through the world's RenderSystem; without one there is none.
    static Camera* main();
    static Camera* main(const World& world);

    CameraView ViewFor(float aspect) const;
    CameraView view() const { return ViewFor(world().screen().aspect()); }

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    uint64_t creationSerial() const { return serial_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    Vector2 screenSize() const;

    RenderSystem* system_ = nullptr;
    uint64_t serial_ = NextCreationSerial();
};

}  // namespace engine
