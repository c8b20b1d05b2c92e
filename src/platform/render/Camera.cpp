/*
 * Converts points between world, viewport and screen space for an orthographic camera, and finds
 * the main camera through the render system. Screen conversions go by way of viewport space in
 * both directions. Enabling registers the camera with the world's render system if it has one, and
 * disabling takes it out again.
 */
#include "platform/render/Camera.h"

#include "platform/render/RenderSystem.h"

namespace engine {

Camera* Camera::main() {
    const World* world = World::Current();
    return world ? main(*world) : nullptr;
}

Camera* Camera::main(const World& world) {
    const RenderSystem* system = world.GetSystem<RenderSystem>();
    return system ? system->mainCamera() : nullptr;
}

CameraView Camera::ViewFor(float aspect) const {
    const Vector3 p = gameObject().position();
    // The width follows from the aspect: size 3.2 at aspect 1.5 sees 9.6 by 6.4 units.
    return {{p.x, p.y}, orthographicSize * aspect, orthographicSize};
}

Vector2 Camera::screenSize() const {
    const Screen& screen = world().screen();
    return {screen.logicalWidth(), screen.logicalHeight()};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector2 v = view().WorldToViewport(world.xy());
    // World z 0 seen from a camera at z -10 gives a depth of 10.
    return {v.x, v.y, world.z - gameObject().position().z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Vector2 w = view().ViewportToWorld(viewport.xy());
    return {w.x, w.y, viewport.z + gameObject().position().z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const Vector2 s = CameraView::ViewportToScreen(v.xy(), screenSize());
    return {s.x, s.y, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector2 v = CameraView::ScreenToViewport(screen.xy(), screenSize());
    return ViewportToWorldPoint({v.x, v.y, screen.z});
}

void Camera::OnEnable() {
    system_ = world().GetSystem<RenderSystem>();
    if (system_) system_->Register(*this);
}

void Camera::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

}  // namespace engine
