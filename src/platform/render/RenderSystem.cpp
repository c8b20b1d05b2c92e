/*
 * Keeps the lists of what is registered to draw and turns them into a frame: clear to the camera's
 * background, draw the world, tell sprites whether they came into or left view, then draw the
 * overlays. The lists hold plain pointers that own nothing, so whatever registers must be taken
 * out before it dies. Drawing walks sorted copies, so neither the order of registration nor a
 * change made while drawing disturbs the walk. The frame number kept from the last drawing decides
 * whether the next one continues it.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

namespace {

// Removing something that is not in the list does nothing, so unregistering twice is harmless.
template <class T>
void Remove(std::vector<T*>& list, const T* item) {
    std::erase(list, item);
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void RenderSystem::Register(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) != cameras_.end()) return;
    // Inserting by creation serial keeps the list in creation order whatever order cameras are
    // enabled in. mainCamera() relies on this: switching a camera off and on does not change its
    // rank.
    const auto at = std::upper_bound(cameras_.begin(), cameras_.end(), &camera, [](Camera* a, Camera* b) {
        return a->creationSerial() < b->creationSerial();
    });
    cameras_.insert(at, &camera);
}

void RenderSystem::Unregister(Camera& camera) {
    Remove(cameras_, &camera);
}

void RenderSystem::Register(SpriteRenderer& sprite) {
    // A sprite sits in two lists: drawables_ for drawing with everything else in the world,
    // sprites_ for the visibility check. Both must be left together.
    AddOnce<WorldDrawable>(drawables_, &sprite);
    AddOnce(sprites_, &sprite);
}

void RenderSystem::Unregister(SpriteRenderer& sprite) {
    Remove<WorldDrawable>(drawables_, &sprite);
    Remove(sprites_, &sprite);
}

void RenderSystem::Register(WorldDrawable& drawable) {
    AddOnce(drawables_, &drawable);
}

void RenderSystem::Unregister(WorldDrawable& drawable) {
    Remove(drawables_, &drawable);
}

void RenderSystem::AddOverlay(Overlay& overlay) {
    // The running number settles ties between equal overlay orders. An overlay that is removed and
    // added again gets a new number, so it moves on top of its equals.
    if (!HasOverlay(&overlay)) overlays_.push_back({&overlay, overlaysAdded_++});
}

void RenderSystem::RemoveOverlay(Overlay& overlay) {
    std::erase_if(overlays_, [&](const OverlaySlot& slot) { return slot.overlay == &overlay; });
}

bool RenderSystem::HasOverlay(const Overlay* overlay) const {
    return std::any_of(overlays_.begin(), overlays_.end(),
                       [&](const OverlaySlot& slot) { return slot.overlay == overlay; });
}

void RenderSystem::OnComponentDestroyed(Component& component) {
    // These are separate tests, not a chain, because one component can be several of these at
    // once. A SpriteRenderer is also a WorldDrawable, and its second removal finds nothing left.
    if (auto* camera = dynamic_cast<Camera*>(&component)) Unregister(*camera);
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(&component)) Unregister(*sprite);
    if (auto* drawable = dynamic_cast<WorldDrawable*>(&component)) Unregister(*drawable);
    if (auto* overlay = dynamic_cast<Overlay*>(&component)) RemoveOverlay(*overlay);
}

Camera* RenderSystem::mainCamera() const {
    for (Camera* camera : cameras_) {
        if (camera->isActiveAndEnabled() && camera->gameObject().CompareTag(Camera::kMainCameraTag))
            return camera;
    }
    // No enabled camera has the tag, so the oldest enabled one serves.
    for (Camera* camera : cameras_) {
        if (camera->isActiveAndEnabled()) return camera;
    }
    return nullptr;
}

void RenderSystem::Render(World& world, RenderDevice& device, bool backgroundRasters) {
    // Frames count from 1, so that 0 is never a frame drawn before.
    RasterFrame frame;
    frame.number = static_cast<uint64_t>(world.time().frameCount()) + 1;
    const uint64_t last = lastFrame_.number;
    // A frame continues the last one only if its number is the same or one higher. After frame 10,
    // frames 10 and 11 continue it, while 9 or 12 is a one-off, and so is the first frame drawn. A
    // one-off never uses background rasters, since no following frame can be counted on to show
    // the finished picture.
    frame.oneOff = last == 0 || frame.number < last || frame.number > last + 1;
    frame.background = backgroundRasters && !frame.oneOff;
    device.BeginFrame();
    RenderContext context(device, frame);
    const Camera* camera = Camera::main(world);
    context.Clear(camera ? camera->backgroundColor : Color::Black());
    if (camera) {
        const CameraView view = camera->ViewFor(context.aspect());
        DrawWorld(context, view);
        // Visibility callbacks run after the world is drawn and before the overlays, so the
        // overlays of this frame already see what the callbacks changed.
        UpdateVisibility(&view);
    } else {
        UpdateVisibility(nullptr);
    }
    DrawOverlays(context);
    lastFrame_ = context.rasterFrame();
}

void RenderSystem::UpdateVisibilityAt(World& world, int outputWidth, int outputHeight) {
    const Camera* camera = Camera::main(world);
    if (!camera) {
        UpdateVisibility(nullptr);
        return;
    }
    // The aspect a drawing on such a device works with, to the last bit.
    const CameraView view = camera->ViewFor(RenderContext::AspectOf({outputWidth, outputHeight}));
    UpdateVisibility(&view);
}

void RenderSystem::DrawWorld(RenderContext& context, const CameraView& view) {
    // The order is worked out anew each frame, so a drawable may change its drawOrder() without
    // registering again. The creation serial makes the result the same every time for equal
    // orders.
    drawQueue_.assign(drawables_.begin(), drawables_.end());
    std::sort(drawQueue_.begin(), drawQueue_.end(), [](const WorldDrawable* a, const WorldDrawable* b) {
        if (a->drawOrder() != b->drawOrder()) return a->drawOrder() < b->drawOrder();
        return a->creationSerial() < b->creationSerial();
    });
    for (WorldDrawable* drawable : drawQueue_) drawable->Draw(context, view);
}

void RenderSystem::UpdateVisibility(const CameraView* view) {
    // Collected first and sent after: a callback may enable, disable or move renderers.
    changes_.clear();
    const Rect seen = view ? view->worldRect() : Rect{};
    for (SpriteRenderer* sprite : sprites_) {
        // Without a view no sprite has bounds here, so each one that was visible is told it went
        // out of view. A sprite without bounds counts as invisible too.
        const auto bounds = view ? sprite->worldBounds() : std::nullopt;
        const bool visible = bounds && seen.Overlaps(*bounds);
        if (visible != sprite->visible_) changes_.push_back({Ref<SpriteRenderer>(sprite), visible});
    }
    for (const VisibilityChange& change : changes_) {
        SpriteRenderer* sprite = change.sprite.get();
        // An earlier callback may have destroyed this sprite, taken it out of this system or
        // already changed its state; the collected change is then stale and is dropped.
        if (!sprite || sprite->system_ != this || sprite->visible_ == change.visible) continue;
        sprite->visible_ = change.visible;
        const auto& components = sprite->gameObject().components();
        // The loop goes by index and reads the size each time, because a callback may add
        // components and so move the vector's storage.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c->destroyed()) continue;
            if (change.visible) {
                c->OnBecameVisible();
            } else {
                c->OnBecameInvisible();
            }
        }
    }
}

void RenderSystem::DrawOverlays(RenderContext& context) {
    overlayQueue_.assign(overlays_.begin(), overlays_.end());
    std::sort(overlayQueue_.begin(), overlayQueue_.end(), [](const OverlaySlot& a, const OverlaySlot& b) {
        if (a.overlay->overlayOrder() != b.overlay->overlayOrder()) {
            return a.overlay->overlayOrder() < b.overlay->overlayOrder();
        }
        return a.added < b.added;
    });
    for (const OverlaySlot& slot : overlayQueue_) {
        // One overlay may remove another while drawing.
        if (HasOverlay(slot.overlay)) slot.overlay->DrawOverlay(context);
    }
}

}  // namespace engine
