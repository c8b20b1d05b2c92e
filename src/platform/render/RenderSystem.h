#pragma once

#include <cstdint>
#include <vector>

#include "platform/World.h"
#include "platform/render/Drawable.h"
#include "platform/render/RasterFrame.h"

namespace engine {

class Camera;
class RenderDevice;
class SpriteRenderer;
struct CameraView;

// Draws a world on a device: the main camera's background, the world drawables in (drawOrder, creation)
// order, then the overlays. Components register while enabled, so a frame walks only what it draws.
// Add it to the world before the objects that draw. Only the main camera renders.
class RenderSystem : public EngineSystem {
  public:
    // With backgroundRasters (a window's frames), big new pictures are rasterised by worker threads and
    // drawn from a small stand-in until they are ready.
    void Render(World& world, RenderDevice& device, bool backgroundRasters = false);
    // What a drawing at this output size would tell the sprites about their visibility, without drawing.
    void UpdateVisibilityAt(World& world, int outputWidth, int outputHeight);

    // Cameras, sprites and labels register themselves from OnEnable to OnDisable.
    void Register(Camera& camera);
    void Unregister(Camera& camera);
    // Sprites are drawn and also told when they enter and leave the main camera's view.
    void Register(SpriteRenderer& sprite);
    void Unregister(SpriteRenderer& sprite);
    void Register(WorldDrawable& drawable);
    void Unregister(WorldDrawable& drawable);
    // Screen-space drawing after the world; a component adds itself in OnEnable and removes itself in
    // OnDisable. Adding twice has no effect.
    void AddOverlay(Overlay& overlay);
    void RemoveOverlay(Overlay& overlay);

    Camera* mainCamera() const;
    size_t drawableCount() const { return drawables_.size(); }
    size_t overlayCount() const { return overlays_.size(); }
    // What the last frame drawn did with sprite rasters.
    const RasterFrame& lastRasterFrame() const { return lastFrame_; }

    // Safety net: a destroyed component never stays registered.
    void OnComponentDestroyed(Component& component) override;

  private:
    struct OverlaySlot {
        Overlay* overlay;
        uint64_t added;
    };
    struct VisibilityChange {
        Ref<SpriteRenderer> sprite;
        bool visible;
    };

    void DrawWorld(RenderContext& context, const CameraView& view);
    void UpdateVisibility(const CameraView* view);
    void DrawOverlays(RenderContext& context);
    bool HasOverlay(const Overlay* overlay) const;

    std::vector<Camera*> cameras_;  // creation order
    std::vector<WorldDrawable*> drawables_;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<OverlaySlot> overlays_;
    uint64_t overlaysAdded_ = 0;
    // Reused every frame so that a steady frame does not allocate.
    std::vector<WorldDrawable*> drawQueue_;
    std::vector<OverlaySlot> overlayQueue_;
    std::vector<VisibilityChange> changes_;
    RasterFrame lastFrame_;
};

}  // namespace engine
