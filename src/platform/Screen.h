#pragma once

#include <cmath>

namespace engine {

// The window and the render resolution. The logical screen is 640 px high and as wide as the window's
// aspect ratio; pointer positions and screen-space layout use it, drawing maps it to render pixels.
class Screen {
  public:
    static constexpr float kLogicalHeight = 640.0f;

    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    void SetWindowSize(int width, int height) {
        windowWidth_ = width > 0 ? width : 1;
        windowHeight_ = height > 0 ? height : 1;
        if (!resolutionSet_) {
            width_ = windowWidth_;
            height_ = windowHeight_;
        }
    }
    // Render resolution in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    void SetResolution(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
        resolutionSet_ = true;
    }
    float aspect() const { return static_cast<float>(windowWidth_) / static_cast<float>(windowHeight_); }
    float logicalHeight() const { return kLogicalHeight; }
    float logicalWidth() const { return kLogicalHeight * aspect(); }
    // Render pixels per logical pixel.
    float renderScale() const { return static_cast<float>(height_) / kLogicalHeight; }

    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool fullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) { fullScreen_ = on; }
    // A window's frames take real time, so slow work may go beside them on another thread. A headless
    // run's frames take none: its work is done at once, so that a script sees the same every time.
    bool realTime() const { return realTime_; }
    void SetRealTime(bool on) { realTime_ = on; }

  private:
    int windowWidth_ = 1136;
    int windowHeight_ = 640;
    int width_ = 1136;
    int height_ = 640;
    int targetFrameRate_ = 60;
    bool resolutionSet_ = false;
    bool fullScreen_ = false;
    bool realTime_ = false;
};

}  // namespace engine
