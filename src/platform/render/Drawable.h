#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

class RenderContext;
struct CameraView;

// Increasing numbers handed out at construction, so equal draw orders keep creation order.
inline uint64_t NextCreationSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Something drawn in the world through the main camera, in (drawOrder, creation) order.
class WorldDrawable {
  public:
    virtual ~WorldDrawable() = default;
    virtual int drawOrder() const = 0;
    virtual void Draw(RenderContext& context, const CameraView& view) = 0;
    uint64_t creationSerial() const { return serial_; }

  private:
    uint64_t serial_ = NextCreationSerial();
};

// Screen-space drawing on top of the world, in logical pixels (the UI). Lower orders draw first; equal
// orders keep the order they were added in.
class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual int overlayOrder() const { return 0; }
    virtual void DrawOverlay(RenderContext& context) = 0;
};

}  // namespace engine
