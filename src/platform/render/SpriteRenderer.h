#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/World.h"
#include "platform/render/Drawable.h"
#include "platform/render/Sprite.h"

namespace engine {

class RenderSystem;
class SpriteAtlas;

// Draws a sprite at its object's position, scaled by the object's scale (negative flips), placed by the
// sprite's pivot. Without a sprite it draws nothing, unless a missing sprite was named: then a placeholder.
// Entering and leaving the main camera's view sends OnBecameVisible / OnBecameInvisible to every
// component of the object; it starts invisible, and being disabled makes it invisible again silently.
class SpriteRenderer : public Component, public WorldDrawable {
  public:
    std::shared_ptr<const Sprite> sprite;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    // Stands in for a sprite that was not found: a visible placeholder of that size until a sprite is set.
    void SetMissingSprite(std::string name, Vector2 sizeInWorldUnits);
    const std::string& missingSpriteName() const { return missingName_; }
    // The named sprite of the atlas, or the placeholder when it has none by that name (or there is no atlas).
    void SetSprite(const SpriteAtlas* atlas, std::string_view name, Vector2 placeholderSize = {1.0f, 1.0f});

    // The world rectangle it covers, if it draws anything.
    std::optional<Rect> worldBounds() const;
    bool isVisible() const { return visible_; }

    int drawOrder() const override { return sortingOrder; }
    void Draw(RenderContext& context, const CameraView& view) override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class RenderSystem;

    std::string missingName_;
    Vector2 missingSize_;
    RenderSystem* system_ = nullptr;
    bool visible_ = false;
};

}  // namespace engine
