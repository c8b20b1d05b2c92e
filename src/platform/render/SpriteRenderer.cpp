/*
 * Places a sprite, or the placeholder for a missing one, in the world and passes it to the render
 * context in output pixels. worldBounds and Draw both take their rectangle from Place, so the
 * reported bounds match what is drawn. The component is registered with the world's render system
 * from OnEnable to OnDisable, and system_ remembers which one took it.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/render/RenderContext.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteAtlas.h"

namespace engine {

namespace {

struct Placement {
    Rect world;
    Flip flip = Flip::kNone;
};

// A flip is a negative scale: the image mirrors about the pivot.
std::optional<Placement> Place(Vector3 position, Vector3 scale, Vector2 size, Vector2 pivot, bool flipX,
                               bool flipY) {
    // A flip on an axis whose scale is already negative cancels out: the image is mirrored twice.
    const float sx = flipX ? -scale.x : scale.x;
    const float sy = flipY ? -scale.y : scale.y;
    const float w = size.x * std::fabs(sx);
    const float h = size.y * std::fabs(sy);
    if (w <= 0.0f || h <= 0.0f) return std::nullopt;
    // The pivot is a fraction of the size; mirrored, it is counted from the other edge, so the
    // pivot point stays on the position. With position.x = 10, w = 4 and pivot.x = 0.25, left is
    // 9; flipped, it is 10 - 0.75 * 4 = 7.
    const float left = position.x - (sx >= 0.0f ? pivot.x : 1.0f - pivot.x) * w;
    const float bottom = position.y - (sy >= 0.0f ? pivot.y : 1.0f - pivot.y) * h;
    return Placement{{left, bottom, w, h}, FlipOf(sx < 0.0f, sy < 0.0f)};
}

}  // namespace

void SpriteRenderer::SetMissingSprite(std::string name, Vector2 sizeInWorldUnits) {
    sprite = nullptr;
    // The name is also the flag for the placeholder: an empty one draws nothing.
    missingName_ = std::move(name);
    missingSize_ = sizeInWorldUnits;
}

void SpriteRenderer::SetSprite(const SpriteAtlas* atlas, std::string_view name, Vector2 placeholderSize) {
    sprite = atlas ? atlas->Get(name) : nullptr;
    if (!sprite) SetMissingSprite(std::string(name), placeholderSize);
}

std::optional<Rect> SpriteRenderer::worldBounds() const {
    const GameObject& o = gameObject();
    std::optional<Placement> p;
    if (sprite) {
        p = Place(o.position(), o.lossyScale(), sprite->size(), sprite->pivot(), flipX, flipY);
    } else if (!missingName_.empty()) {
        // Only the rectangle is used here, and with a centred pivot a negative scale does not move
        // it.
        p = Place(o.position(), o.lossyScale(), missingSize_, {0.5f, 0.5f}, false, false);
    }
    if (!p) return std::nullopt;
    return p->world;
}

void SpriteRenderer::Draw(RenderContext& context, const CameraView& view) {
    const GameObject& o = gameObject();
    if (sprite) {
        const auto p = Place(o.position(), o.lossyScale(), sprite->size(), sprite->pivot(), flipX, flipY);
        if (!p) return;
        // Drawn at the size it covers on screen; the density scale is the size to fall back on while the
        // object's scale animates.
        const float rasterScale = context.OutputPixelsPerWorldUnit(view) / sprite->pixelsPerUnit();
        context.DrawSpriteOutput(*sprite, rasterScale, context.WorldRectToOutput(view, p->world), color,
                                 p->flip);
    } else if (!missingName_.empty()) {
        if (auto bounds = worldBounds())
            context.DrawPlaceholderOutput(context.WorldRectToOutput(view, *bounds));
    }
}

void SpriteRenderer::OnEnable() {
    system_ = world().GetSystem<RenderSystem>();
    if (system_) system_->Register(*this);
}

void SpriteRenderer::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
    visible_ = false;
}

}  // namespace engine
