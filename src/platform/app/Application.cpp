#include "platform/app/Application.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include "platform/web/WebPage.h"
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <type_traits>

#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/animation/Tween.h"
#include "platform/app/GlRendererProbe.h"
#include "platform/app/ProcessStats.h"
#include "platform/app/StartupChecks.h"
#include "platform/automation/ScriptRunner.h"
#include "platform/net/HttpClient.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterWorkers.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/services/DesktopGameServices.h"
#include "platform/services/DialogPopup.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/Canvas.h"

#ifndef PIMOLY_SERVER_URL
#error "PIMOLY_SERVER_URL must come from the build settings"
#endif
#ifndef PIMOLY_CA_BUNDLE
#error "PIMOLY_CA_BUNDLE must come from the build settings"
#endif

namespace engine {

// The finger lists in the header hold SDL's ids without naming SDL's type.
static_assert(std::is_same_v<SDL_FingerID, int64_t>);

namespace {
#if defined(__EMSCRIPTEN__)
// The page mounts the browser's storage here before the game starts.
constexpr const char* kWebDataDir = "/data";
#endif

// A headless frame takes no real time, so it waits for the answers in flight: each arrives in the frame
// after its request, and a script runs the same way every time. A server that never answers costs at most
// this long a frame.
constexpr double kHeadlessNetworkSettleSeconds = 15.0;

#if defined(__EMSCRIPTEN__)
// A browser keeps F11 for itself; the page asks for full screen on the first touch.
constexpr bool kWindowFullScreenKey = false;
#else
constexpr bool kWindowFullScreenKey = true;
#endif

}  // namespace

Application::Application(AppOptions options) : options_(std::move(options)) {}

Application::~Application() {
    Quit();
    if (glProbe_ && glProbe_->pending()) GlRendererMemo(GlProbeMemoFile()).Keep(glProbe_->Result());
    Services::Install(nullptr, nullptr, nullptr, nullptr);
    world_.reset();
    // After the world: objects going may still cancel their requests.
    if (gameServices_ && Services::gameServices() == gameServices_.get())
        Services::InstallGameServices(nullptr);
    gameServices_.reset();
    if (houseAds_ && Services::rewardedVideo() == houseAds_.get()) Services::InstallRewardedVideo(nullptr);
    houseAds_.reset();
    if (Services::http() == http_.get()) Services::InstallNetwork(nullptr, {});
    http_.reset();
    windowDevice_.reset();
    screenshotTarget_.reset();
    if (device_) device_->SetDialogView(nullptr);
    dialogs_.reset();
    audio_.reset();
    if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    // Its threads make SDL surfaces, so they end before SDL does.
    RasterWorkers::Stop();
    if (sdlReady_) {
        TTF_Quit();
        SDL_Quit();
    }
}

std::string Application::GlProbeMemoFile() {
    return Paths::DataDir() + "/renderer-probe.txt";
}

bool Application::Init(std::string* error) {
    if (!options_.headless) {
        // Before the GL probe's child, which would look for a display too.
        *error = MissingDisplay();
        if (!error->empty()) return false;
        AvoidAudioDriversWithoutDevice();
    }
    if (!PrepareSession(error)) return false;
    const bool renderDriverSet = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    glProbe_ = std::make_unique<GlRendererProbe>();
#if defined(__EMSCRIPTEN__)
    // A page draws through the browser's WebGL, whatever GL the machine has; there is nothing to probe.
    if (options_.dataDir.empty()) options_.dataDir = kWebDataDir;
#else
    if (!options_.headless && NeedsGlProbe(options_.renderer, renderDriverSet)) glProbe_->Start();
#endif
    if (options_.headless) {
        // No display and no sound card: every output is recorded or rendered offscreen.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    // Audio is the mixer's to start: without a sound device the game plays on silently.
    const Uint32 subsystems = options_.headless ? SDL_INIT_EVENTS : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_Init(subsystems) != 0) {
        *error = std::string("SDL could not start: ") + SDL_GetError();
        return false;
    }
    sdlReady_ = true;
    if (!options_.headless) {
        *error = NoDisplayDriver(SDL_GetCurrentVideoDriver());
        if (!error->empty()) return false;
    }
    if (TTF_Init() != 0) {
        *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    if (!options_.dataDir.empty()) Paths::SetDataDir(options_.dataDir);
    if (options_.seed) Random::Shared().InitState(*options_.seed);

    world_ = std::make_unique<World>();
    world_->screen().SetWindowSize(options_.width, options_.height);
    world_->screen().SetRealTime(!options_.headless);
    if (options_.clock) world_->clock().Set(*options_.clock, 0.0);
    // A window whose session is recorded or dumped names what it heard, as its headless replay does.
    const bool windowRecords = !options_.recordScript.empty() || !options_.finalDump.empty();
    audio_ = options_.headless && !options_.mixer
                 ? AudioSystem::CreateRecording()
                 : AudioSystem::CreateMixer(!options_.headless && windowRecords);
    device_ = std::make_unique<DesktopDevice>(options_.headless, options_.language);
    dialogs_ = std::make_unique<DialogPopup>(*device_);
    device_->SetDialogView(dialogs_.get());
    render_ = world_->AddSystem(std::make_unique<RenderSystem>());
    world_->AddSystem(std::make_unique<TweenSystem>());
    Services::Install(audio_.get(), device_.get(), &automation_, render_);
#if defined(__EMSCRIPTEN__)
    // The page's own server answers the game too: no request leaves the page's origin.
    const std::string defaultServer = web::PageOrigin();
#else
    const std::string defaultServer = PIMOLY_SERVER_URL;
#endif
    BackendSettings backend{
        options_.serverUrl.value_or(defaultServer),
        ChooseCaBundle(options_.caBundle, PIMOLY_CA_BUNDLE, options_.serverUrl.value_or(defaultServer))};
    http_ = std::make_unique<HttpClient>(backend.caBundle);
    if (!Services::gameServices()) {
        gameServices_ = std::make_unique<DesktopGameServices>(
            *http_, *device_,
            DesktopGameServices::Settings{backend.url + "/v1", Paths::DataDir() + "/gameservices.json",
                                          LanguageOptionForLocaleTag(device_->PreferredLanguage())});
        Services::InstallGameServices(gameServices_.get());
    }
    if (!Services::rewardedVideo()) {
        houseAds_ = std::make_unique<HouseAdsNetwork>(
            *http_, *device_, audio_.get(),
            HouseAdsNetwork::Settings{backend.ContentUrl() + "/ads.json", Paths::DataDir() + "/ads",
                                      LanguageOptionForLocaleTag(device_->PreferredLanguage())});
        Services::InstallRewardedVideo(houseAds_.get());
    }
    Services::InstallNetwork(http_.get(), std::move(backend));

    automation_.SetAutopilotPlaysFromStart(options_.autopilot);
    if (!options_.headless) {
        // A window's second start draws its pictures from the rasters the first one made.
        RasterCache::SetFolder(Paths::DataDir() + "/raster-cache");
#if defined(__EMSCRIPTEN__)
        // The page lays the canvas out and says at which pixel ratio to draw it; the window follows
        // (WindowFrame), so SDL neither resizes nor rescales it.
        const web::Viewport viewport = web::CurrentViewport();
        const int width = viewport.cssWidth > 0 ? viewport.PixelWidth() : options_.width;
        const int height = viewport.cssHeight > 0 ? viewport.PixelHeight() : options_.height;
        window_ =
            SDL_CreateWindow("Pimoly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
        pageViewport_ = viewport;
#else
        window_ = SDL_CreateWindow("Pimoly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
#endif
        if (!window_) {
            *error = std::string("no window: ") + SDL_GetError();
            return false;
        }
        // As late as can be: the probe's child takes longer than everything above. An answer kept from
        // an earlier start is not waited for; this start's answer is kept at its end.
        std::string glRenderer;
        bool recalled = false;
#if defined(__EMSCRIPTEN__)
        glRenderer = "the browser's WebGL";
#endif
        if (glProbe_->pending()) {
            const GlRendererMemo memo(GlProbeMemoFile());
            if (auto kept = memo.Recall()) {
                glRenderer = *kept;
                recalled = true;
            } else {
                glRenderer = glProbe_->Result();
                memo.Keep(glRenderer);
            }
        }
        rendererChoice_ = ChooseRenderer(options_.renderer, renderDriverSet, glRenderer);
        if (recalled) rendererChoice_.reason += ", as an earlier start found";
        if (!CreateWindowRenderer(error)) return false;
        windowDevice_ = std::make_unique<RenderDevice>(windowRenderer_);
    }
    RegisterEngineDumpKeys();
    return true;
}

bool Application::CreateWindowRenderer(std::string* error) {
    using Kind = RendererChoice::Kind;
    if (rendererChoice_.kind == Kind::Software) {
        // Without this SDL would upload the software frame through a GL texture, the slow path again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
        const Uint32 flags = rendererChoice_.kind == Kind::SdlDefault
                                 ? SDL_RENDERER_PRESENTVSYNC
                                 : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
        windowRenderer_ = SDL_CreateRenderer(window_, -1, flags);
        if (!windowRenderer_) {
            rendererChoice_ = {Kind::Software, std::string("no accelerated renderer: ") + SDL_GetError()};
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            windowRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!windowRenderer_) {
        *error = std::string("no renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(windowRenderer_, &info);
    std::cerr << DescribeRendererChoice(rendererChoice_, info.name ? info.name : "?") << std::endl;
    return true;
}

void Application::RegisterEngineDumpKeys() {
    using Json = Automation::Json;
    automation_.AddDumpKey("frame", [this] { return Json(world_->time().frameCount()); });
    automation_.AddDumpKey("time", [this] { return Json(world_->time().time()); });
    automation_.AddDumpKey("realTime", [this] { return Json(world_->time().realtimeSinceStartup()); });
    automation_.AddDumpKey("timeScale", [this] { return Json(world_->time().timeScale()); });
    automation_.AddDumpKey("scene", [this] { return Json(world_->scenes().activeSceneName()); });
    automation_.AddDumpKey("sounds", [this] { return Json(audio_->TakeRecordedEffects()); });
    automation_.AddDumpKey("music", [this] {
        const auto music = audio_->CurrentMusic();
        return music ? Json(*music) : Json(nullptr);
    });
    automation_.AddDumpKey("servicesScreen", [] {
        auto* services = Services::gameServices();
        const std::string shown = services ? services->ShownScreen() : std::string();
        return shown.empty() ? Json(nullptr) : Json(shown);
    });
    automation_.AddDumpKey("houseAd", [this]() -> Json {
        const auto playing = houseAds_ ? houseAds_->NowPlaying() : std::nullopt;
        if (!playing) return nullptr;
        return Json{{"creative", playing->creative},
                    {"secondsLeft", playing->secondsLeft},
                    {"closable", playing->closable},
                    {"rewarded", playing->rewarded}};
    });
#if defined(__EMSCRIPTEN__)
    // A page is paused while hidden or held upright; its tests read it here.
    automation_.AddDumpKey("paused", [this] { return Json(world_->applicationPaused()); });
#endif
    UiSystem::InstallAutomation(automation_, *world_);
    automation_.AddObjectInspector([](const GameObject& object, Json& out) {
        if (const auto* label = object.GetComponent<TextLabel>()) out["text"] = label->text();
        if (const auto* sprite = object.GetComponent<SpriteRenderer>()) {
            if (sprite->sprite) {
                out["sprite"] = sprite->sprite->name();
            } else if (!sprite->missingSpriteName().empty()) {
                out["sprite"] = sprite->missingSpriteName();
            }
        }
    });
}

int Application::Run(const std::string& defaultScene) {
    const std::string scene = options_.scene.empty() ? defaultScene : options_.scene;
    std::string error;
    if (!StartSession(&error)) {
        std::cerr << "error: " << error << std::endl;
        return 2;
    }
    if (!world_->scenes().LoadScene(scene)) {
        std::cerr << "error: no scene named \"" << scene << "\"" << std::endl;
        return 2;
    }
    return options_.headless ? RunHeadless() : RunWindow();
}

void Application::HandleOverlayKeys() {
    // What is drawn over the game takes the back key first: a dialog above the ad above the services'
    // screens.
    dialogs_->HandleKeys(world_->input());
    if (houseAds_) houseAds_->HandleBackKey(world_->input());
    if (gameServices_) gameServices_->HandleBackKey(world_->input());
}

void Application::StepFrame(double realDelta) {
    // A recorded window waits for its answers as a headless frame does, so its replay sees each one in
    // the same frame.
    http_->Poll(options_.headless || recorder_ ? kHeadlessNetworkSettleSeconds : 0.0);
    HandleOverlayKeys();
    world_->Step(realDelta);
    audio_->Update(realDelta);
    // Presses belong to the frame they were fed to.
    world_->input().BeginFrame();
}

int Application::RunHeadless() {
    ScriptRunner runner(*this, std::cout, std::cerr);
    if (!script_) {
        std::cerr << "error: cannot read the script " << options_.script << std::endl;
        return 2;
    }
    const int status = runner.Run(*script_, scriptHead_.linesRead(), scriptHead_.nextLine());
    EndSession(false);
    return status;
}

bool Application::PrepareSession(std::string* error) {
    if (options_.headless && !options_.script.empty()) {
        if (options_.script == "-") {
            script_ = &std::cin;
        } else {
            // A script that cannot be read is the run's error, reported when it would be run.
            auto file = std::make_unique<std::ifstream>(options_.script);
            if (*file) {
                scriptFile_ = std::move(file);
                script_ = scriptFile_.get();
            }
        }
        if (script_ && !scriptHead_.Read(*script_, options_, error)) {
            *error = options_.script + ": " + *error;
            return false;
        }
    }
    if (!options_.headless && !options_.recordScript.empty() && !options_.clock) {
        // The wall clock from here on runs on the frame times the recording writes down. Whole seconds,
        // so the head's text is the very time.
        const DateTime now = WallClock::HostNow();
        options_.clock = DateTime::FromTicks(now.Ticks() - now.Ticks() % TimeSpan::kTicksPerSecond);
    }
    return true;
}

bool Application::StartSession(std::string* error) {
    for (const StartingDataFile& file : scriptHead_.dataFiles()) {
        if (!PlaceStartingDataFile(Paths::DataDir(), file, error)) return false;
    }
    if (options_.headless || options_.recordScript.empty()) return true;
    auto recorder = std::make_unique<SessionRecorder>();
    if (!recorder->Open(options_.recordScript, error)) return false;
    recorder->Line("# A Pimoly window session. Replay: pimoly --headless THIS-FILE --data-dir EMPTY-FOLDER");
    recorder->Line("seed " + std::to_string(options_.seed.value_or(Random::kDefaultSeed)));
    recorder->Line("clock " + options_.clock->ToIso());
    recorder->Line("lang " + LanguageOptionForLocaleTag(device_->PreferredLanguage()));
    recorder->Line("size " + std::to_string(world_->screen().windowWidth()) + "x" +
                   std::to_string(world_->screen().windowHeight()));
    if (!options_.scene.empty()) recorder->Line("scene " + options_.scene);
    for (const std::string& name : startingDataFiles_) {
        const StartingDataFile file = ReadStartingDataFile(Paths::DataDir(), name);
        recorder->Line("datafile " + name + " " + (file.bytes ? ToHex(*file.bytes) : std::string("none")));
    }
    recorder_ = std::move(recorder);
    return true;
}

void Application::EndSession(bool quitOutsideFrame) {
    if (sessionEnded_) return;
    sessionEnded_ = true;
    if (recorder_ && !recorder_->Close(quitOutsideFrame))
        std::cerr << "error: the recording " << options_.recordScript << " could not be written whole"
                  << std::endl;
    if (!options_.finalDump.empty()) {
        std::ofstream out(options_.finalDump, std::ios::trunc);
        out << automation_.Dump().dump() << "\n";
        if (!out) std::cerr << "error: cannot write the final dump " << options_.finalDump << std::endl;
    }
    Quit();
}

void Application::WindowSize(int* width, int* height) const {
    *width = world_->screen().windowWidth();
    *height = world_->screen().windowHeight();
    if (window_) SDL_GetWindowSize(window_, width, height);
}

Vector2 Application::WindowToLogical(float x, float y) const {
    int w = 1;
    int h = 1;
    WindowSize(&w, &h);
    const float scale = Screen::kLogicalHeight / static_cast<float>(h > 0 ? h : 1);
    return {x * scale, y * scale};
}

void Application::PointerDown(Vector2 logical) {
    if (recorder_) recorder_->Input("press", logical);
    world_->input().PointerDown(logical);
}

void Application::PointerUp(Vector2 logical) {
    if (recorder_) recorder_->Input("release", logical);
    world_->input().PointerUp(logical);
}

void Application::PointerMoved(Vector2 logical) {
    if (recorder_) recorder_->PointerMoved(logical);
    world_->input().PointerMoved(logical);
}

void Application::KeyDown(Key key) {
    if (recorder_) recorder_->Input("keydown", Input::NameOf(key));
    world_->input().KeyPressed(key);
}

void Application::KeyUp(Key key) {
    if (recorder_) recorder_->Input("keyup", Input::NameOf(key));
    world_->input().KeyReleased(key);
}

void Application::SetFocus(bool focused) {
    // Focus and the background come in pairs on a phone (focus lost, then will-enter-background): one notice.
    if (world_->applicationPaused() != focused) return;
    if (recorder_) recorder_->Input("focus", focused ? "gained" : "lost");
    if (focused) {
        audio_->ResumeAll();
        world_->SetApplicationPaused(false);
    } else {
        world_->SetApplicationPaused(true);
        audio_->PauseAll();
    }
}

void Application::ResizeScreen(int width, int height) {
    Screen& screen = world_->screen();
    const int oldWidth = screen.windowWidth();
    const int oldHeight = screen.windowHeight();
    screen.SetWindowSize(width, height);
    if (recorder_ && (screen.windowWidth() != oldWidth || screen.windowHeight() != oldHeight))
        recorder_->Input("size",
                         std::to_string(screen.windowWidth()) + "x" + std::to_string(screen.windowHeight()));
}

void Application::ReplayFrame(double realDelta) {
    StepFrame(realDelta);
    // The window draws after each frame, and its drawing tells sprites whether they came into view.
    render_->UpdateVisibilityAt(*world_, world_->screen().windowWidth(), world_->screen().windowHeight());
}

namespace {
std::optional<Key> KeyOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        default:
            return std::nullopt;
    }
}
}  // namespace

void Application::HandleEvent(const SDL_Event& e) {
    // Touch screens send fingers, and SDL makes mouse events of them as well (and, where asked, fingers of
    // the mouse): each press is taken once, from the device it came from.
    switch (e.type) {
        case SDL_QUIT:
            world_->RequestQuit();
            break;
        case SDL_APP_TERMINATING:
            // The system ends the process right after this: the quit path (and its save) runs now.
            world_->RequestQuit();
            EndSession(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // A phone kills a backgrounded app without a quit; pausing saves the progress.
            SetFocus(false);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            SetFocus(true);
            break;
        case SDL_WINDOWEVENT:
#if defined(__EMSCRIPTEN__)
            // The page says when it is hidden or held upright (web::Attach): a page keeps the focus it
            // has while another tab is shown, and focus alone would resume an upright game.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                break;
#endif
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Losing focus is the desktop's "sent to the background".
                SetFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                SetFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                ResizeScreen(e.window.data1, e.window.data2);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                PointerDown(WindowToLogical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                PointerUp(WindowToLogical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                PointerMoved(WindowToLogical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int w = 1;
            int h = 1;
            WindowSize(&w, &h);
            // Finger positions are fractions of the window.
            const Vector2 at =
                WindowToLogical(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            const int64_t id = e.tfinger.fingerId;
            const bool isPointer = pointerFinger_ == id;
            if (e.type == SDL_FINGERDOWN) {
                if (std::find(fingersDown_.begin(), fingersDown_.end(), id) != fingersDown_.end()) break;
                fingersDown_.push_back(id);
                // Only the first finger on the screen is a touch; the others land while it is held.
                if (fingersDown_.size() == 1) {
                    pointerFinger_ = id;
                    PointerDown(at);
                }
            } else if (e.type == SDL_FINGERMOTION) {
                if (isPointer) PointerMoved(at);
            } else {
                std::erase(fingersDown_, id);
                if (isPointer) {
                    pointerFinger_.reset();
                    PointerUp(at);
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (const auto key = KeyOf(e.key.keysym.sym)) KeyDown(*key);
            if (e.key.keysym.sym == SDLK_F11 && window_ && kWindowFullScreenKey) {
                const bool full = !world_->screen().fullScreen();
                SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                world_->screen().SetFullScreen(full);
            }
            break;
        case SDL_KEYUP:
            if (const auto key = KeyOf(e.key.keysym.sym)) KeyUp(*key);
            break;
        default:
            break;
    }
}

bool Application::WindowFrame() {
    for (SDL_Event e; SDL_PollEvent(&e);) HandleEvent(e);
    if (world_->quitRequested()) return false;
#if defined(__EMSCRIPTEN__)
    // The drawing buffer follows the box the page gives the canvas.
    if (const web::Viewport viewport = web::CurrentViewport();
        viewport.cssWidth > 0 && viewport != pageViewport_) {
        pageViewport_ = viewport;
        SDL_SetWindowSize(window_, viewport.PixelWidth(), viewport.PixelHeight());
    }
#endif
    // The frame sees the size it is drawn at.
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
    ResizeScreen(w, h);
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt =
        static_cast<double>(now - lastFrameCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastFrameCounter_ = now;
    if (recorder_) {
        dt = SessionRecorder::FrameLength(dt);
        recorder_->Frame(dt);
    }
    // The same frame as a headless one; only the drawing and the pacing are the window's.
    StepFrame(dt);
    quitInFrame_ = world_->quitRequested();
    render_->Render(*world_, *windowDevice_, true);
    SDL_RenderPresent(windowRenderer_);
    if (options_.MeasurementRun()) CountMeasuredFrame();
    return !world_->quitRequested();
}

void Application::EndWindow() {
    if (options_.MeasurementRun()) std::cerr << frameStats_.Line() << std::endl;
    EndSession(!quitInFrame_);
}

#if defined(__EMSCRIPTEN__)
int Application::RunWindow() {
    // The browser calls each frame from its animation frames; the loop never returns to main.
    lastFrameCounter_ = SDL_GetPerformanceCounter();
    web::Attach(this);
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* app = static_cast<Application*>(self);
            if (!app->quitDone_ && app->WindowFrame()) return;
            emscripten_cancel_main_loop();
            web::Attach(nullptr);
            app->EndWindow();
            web::Ended();
        },
        this, 0, true);
    return 0;
}
#else
int Application::RunWindow() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    lastFrameCounter_ = SDL_GetPerformanceCounter();
    while (WindowFrame()) {
        // Pace to the target frame rate when vsync does not.
        const int fps = world_->screen().targetFrameRate();
        if (fps > 0) {
            const double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - lastFrameCounter_) / frequency;
            const double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    EndWindow();
    return 0;
}
#endif

void Application::CountMeasuredFrame() {
    // With the autopilot the run is measured, not the splash and the menu before it.
    if (!options_.autopilot || automation_.autopilotRunStarted()) frameStats_.Mark();
    frameStats_.FramePresented();
    const long long counted = options_.autopilot ? frameStats_.markedFrames() : frameStats_.frames();
    if (options_.quitAfterFrames && counted >= *options_.quitAfterFrames) world_->RequestQuit();
    if (options_.quitAfterSeconds && world_->time().realtimeSinceStartup() >= *options_.quitAfterSeconds)
        world_->RequestQuit();
}

bool Application::SaveScreenshot(const std::string& path, std::string* error) {
    const Screen& screen = world_->screen();
    // Kept while the size stays: a new renderer would make every atlas page and text a texture again.
    const PixelSize size{std::max(screen.width(), 1), std::max(screen.height(), 1)};
    if (!screenshotTarget_ || screenshotTarget_->device().outputSize() != size) {
        screenshotTarget_.reset();
        auto target = std::make_unique<OffscreenTarget>(size.w, size.h);
        if (!target->valid()) {
            *error = "cannot create an offscreen target";
            return false;
        }
        // Its textures last while it does, so the atlas pages let go of the pixels it has.
        target->device().pageTextures().SetReleasesPixels(true);
        screenshotTarget_ = std::move(target);
    }
    render_->Render(*world_, screenshotTarget_->device());
    std::string reason;
    if (!screenshotTarget_->SavePng(path, &reason)) {
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

void Application::Quit() {
    if (quitDone_ || !world_) return;
    quitDone_ = true;
    world_->Shutdown();
}

}  // namespace engine
