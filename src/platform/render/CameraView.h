#pragma once

#include "platform/Math.h"

namespace engine {

// What a camera sees at one aspect ratio: a world rectangle centred on the camera. Viewport coordinates
// run 0..1 from the bottom left; logical screen pixels from the top left, y down.
struct CameraView {
    Vector2 center;
    float halfWidth = 1.0f;
    float halfHeight = 1.0f;

    Rect worldRect() const {
        return {center.x - halfWidth, center.y - halfHeight, halfWidth * 2.0f, halfHeight * 2.0f};
    }
    Vector2 WorldToViewport(Vector2 world) const {
        return {(world.x - center.x) / (2.0f * halfWidth) + 0.5f,
                (world.y - center.y) / (2.0f * halfHeight) + 0.5f};
    }
    Vector2 ViewportToWorld(Vector2 viewport) const {
        return {center.x + (viewport.x - 0.5f) * 2.0f * halfWidth,
                center.y + (viewport.y - 0.5f) * 2.0f * halfHeight};
    }
    static Vector2 ViewportToScreen(Vector2 viewport, Vector2 screenSize) {
        return {viewport.x * screenSize.x, (1.0f - viewport.y) * screenSize.y};
    }
    static Vector2 ScreenToViewport(Vector2 screen, Vector2 screenSize) {
        return {screen.x / screenSize.x, 1.0f - screen.y / screenSize.y};
    }
};

}  // namespace engine
