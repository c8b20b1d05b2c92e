#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/World.h"
#include "platform/app/Options.h"
#include "platform/app/ProcessStats.h"
#include "platform/app/RendererChoice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/automation/Automation.h"
#include "platform/automation/SessionScript.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class RenderSystem;
class RenderDevice;
class OffscreenTarget;
class HttpClient;
class DesktopGameServices;
class HouseAdsNetwork;
class DialogPopup;

// The process: SDL, the world, audio, device and rendering, and one of two backends driving frames.
// The window backend renders to an SDL window at the target frame rate; the headless backend has no
// window and no sound device, advances exactly 1/60 s per frame and takes its input from a script.
class GlRendererProbe;

class Application {
  public:
    static constexpr double kHeadlessFrame = 1.0 / 60.0;

    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Sets up SDL and the services; false with a message when that fails.
    bool Init(std::string* error);
    // Loads the first scene and runs until quit; returns the process exit status.
    int Run(const std::string& defaultScene);

    // One frame of the given real length: input edges seen by this frame, then the frame, then audio.
    void StepFrame(double realDelta);
    // Renders the current frame offscreen at the render resolution and writes a PNG.
    bool SaveScreenshot(const std::string& path, std::string* error);
    // The quit path: quit notices (saves included), then every object is destroyed.
    void Quit();

    // What the window's events do, and what a replayed session's commands do the same way; a recorded
    // session writes each down. Positions are logical screen coordinates.
    void HandleEvent(const SDL_Event& event);
    void PointerDown(Vector2 logical);
    void PointerUp(Vector2 logical);
    void PointerMoved(Vector2 logical);
    void KeyDown(Key key);
    void KeyUp(Key key);
    // Losing focus, or on a phone going to the background, pauses the game and its sound.
    void SetFocus(bool focused);
    void ResizeScreen(int width, int height);
    // One window frame replayed: the frame, then what its drawing would find visible.
    void ReplayFrame(double realDelta);
    // A data folder file that start-up reads, copied into a recorded session so that its replay begins
    // from the same one.
    void AddStartingDataFile(std::string name) { startingDataFiles_.push_back(std::move(name)); }

    World& world() { return *world_; }
    AudioSystem& audio() { return *audio_; }
    DesktopDevice& device() { return *device_; }
    Automation& automation() { return automation_; }
    RenderSystem& render() { return *render_; }
    HttpClient& http() { return *http_; }
    DialogPopup& dialogs() { return *dialogs_; }
    const AppOptions& options() const { return options_; }

  private:
    static std::string GlProbeMemoFile();
    int RunWindow();
    // One window frame: its events, the frame at the size it is drawn at, the drawing. False once the
    // game quits.
    bool WindowFrame();
    // After the last window frame: the measurement's line, then the session's end.
    void EndWindow();
    int RunHeadless();
    // Before start-up: a headless script's head, or the clock a recorded window pins.
    bool PrepareSession(std::string* error);
    // Before the first scene: the data files a replayed session began with, or the recording's head.
    bool StartSession(std::string* error);
    // After the last frame: the recording closed, the final dump written, then the quit path.
    void EndSession(bool quitOutsideFrame);
    Vector2 WindowToLogical(float x, float y) const;
    void WindowSize(int* width, int* height) const;
    void RegisterEngineDumpKeys();
    void HandleOverlayKeys();
    bool CreateWindowRenderer(std::string* error);
    void CountMeasuredFrame();

    AppOptions options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<DesktopDevice> device_;
    std::unique_ptr<DialogPopup> dialogs_;
    std::unique_ptr<HttpClient> http_;
    // The desktop's own game services, unless another client was installed before the application.
    std::unique_ptr<DesktopGameServices> gameServices_;
    // The desktop's rewarded videos, unless another network was installed before the application.
    std::unique_ptr<HouseAdsNetwork> houseAds_;
    Automation automation_;
    RenderSystem* render_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* windowRenderer_ = nullptr;
    std::unique_ptr<RenderDevice> windowDevice_;
    // The headless screenshots' image, with its textures, kept between shots of the same size.
    std::unique_ptr<OffscreenTarget> screenshotTarget_;
    RendererChoice rendererChoice_;
    std::unique_ptr<GlRendererProbe> glProbe_;
    process::FrameStats frameStats_;
    bool sdlReady_ = false;
    bool quitDone_ = false;
    bool sessionEnded_ = false;
    bool quitInFrame_ = false;
    uint64_t lastFrameCounter_ = 0;
#if defined(__EMSCRIPTEN__)
    web::Viewport pageViewport_;
#endif
    std::unique_ptr<std::istream> scriptFile_;
    std::istream* script_ = nullptr;
    ScriptHead scriptHead_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::vector<std::string> startingDataFiles_;
    // Fingers now down; the first of them is the pointer, the others are no new touches.
    // SDL's finger ids (checked to be int64_t where SDL is included).
    std::vector<int64_t> fingersDown_;
    std::optional<int64_t> pointerFinger_;
};

}  // namespace engine
