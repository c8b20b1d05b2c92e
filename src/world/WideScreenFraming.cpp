/*
 * Shifts the camera right when the view would reach past the ground's left edge, and carries the
 * registered backdrops along, stretched to cover it.
 */
#include "world/WideScreenFraming.h"

#include <algorithm>

#include "platform/World.h"
#include "platform/render/Camera.h"

namespace pimoly {

void WideScreenFraming::Follow(engine::GameObject* backdrop) {
    if (!backdrop) return;
    // Kept as the fixed base, so shift and widening do not add up from frame to frame.
    followers_.push_back({backdrop, backdrop->localPosition(), backdrop->localScale()});
}

void WideScreenFraming::Frame() {
    auto* camera = gameObject().GetComponent<engine::Camera>();
    if (!camera) return;
    const float halfWidth = camera->orthographicSize * world().screen().aspect();
    // At size 4 and aspect 2 the half width is 8: x becomes 1.7 and the backdrops widen by 16 /
    // 14.2, about 1.13. At aspect 1.5 both stay unchanged.
    const float x = centreX + std::max(0.0f, halfWidth + leftEdgeX - centreX);
    const engine::Vector3 p = gameObject().localPosition();
    if (p.x != x) gameObject().SetLocalPosition({x, p.y, p.z});
    const float widen = std::max(1.0f, 2.0f * halfWidth / backdropWidth);
    for (const auto& f : followers_) {
        auto* o = f.object.get();
        if (!o) continue;
        const engine::Vector3 at{f.basePosition.x + x, f.basePosition.y, f.basePosition.z};
        const engine::Vector3 scale{f.baseScale.x * widen, f.baseScale.y, f.baseScale.z};
        if (o->localPosition().x != at.x) o->SetLocalPosition(at);
        if (o->localScale().x != scale.x) o->SetLocalScale(scale);
    }
}

}  // namespace pimoly
