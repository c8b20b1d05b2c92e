#include "platform/app/Application.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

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

namespace {
// A headless frame takes no real time, so it waits for the answers in flight: each arrives in the frame
// after its request, and a script runs the same way every time. A server that never answers costs at most
// this long a frame.
constexpr double kHeadlessNetworkSettleSeconds = 15.0;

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
    const bool renderDriverSet = std::getenv("SDL_RENDER_DRIVER") != nullptr;
    glProbe_ = std::make_unique<GlRendererProbe>();
    if (!options_.headless && NeedsGlProbe(options_.renderer, renderDriverSet)) glProbe_->Start();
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
    audio_ =
        options_.headless && !options_.mixer ? AudioSystem::CreateRecording() : AudioSystem::CreateMixer();
    device_ = std::make_unique<DesktopDevice>(options_.headless, options_.language);
    dialogs_ = std::make_unique<DialogPopup>(*device_);
    device_->SetDialogView(dialogs_.get());
    render_ = world_->AddSystem(std::make_unique<RenderSystem>());
    world_->AddSystem(std::make_unique<TweenSystem>());
    Services::Install(audio_.get(), device_.get(), &automation_, render_);
    BackendSettings backend{options_.serverUrl.value_or(PIMOLY_SERVER_URL),
                            options_.caBundle.value_or(PIMOLY_CA_BUNDLE)};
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
        window_ = SDL_CreateWindow("Pimoly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            *error = std::string("no window: ") + SDL_GetError();
            return false;
        }
        // As late as can be: the probe's child takes longer than everything above. An answer kept from
        // an earlier start is not waited for; this start's answer is kept at its end.
        std::string glRenderer;
        bool recalled = false;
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
    http_->Poll(options_.headless ? kHeadlessNetworkSettleSeconds : 0.0);
    HandleOverlayKeys();
    world_->Step(realDelta);
    audio_->Update(realDelta);
    // Presses belong to the frame they were fed to.
    world_->input().BeginFrame();
}

int Application::RunHeadless() {
    ScriptRunner runner(*this, std::cout, std::cerr);
    int status = 0;
    if (options_.script == "-") {
        status = runner.Run(std::cin);
    } else {
        std::ifstream file(options_.script);
        if (!file) {
            std::cerr << "error: cannot read the script " << options_.script << std::endl;
            return 2;
        }
        status = runner.Run(file);
    }
    Quit();
    return status;
}

Vector2 Application::WindowToLogical(int x, int y) const {
    int w = 1;
    int h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    const float scale = Screen::kLogicalHeight / static_cast<float>(h > 0 ? h : 1);
    return {static_cast<float>(x) * scale, static_cast<float>(y) * scale};
}

void Application::HandleEvent(const SDL_Event& e) {
    Input& input = world_->input();
    switch (e.type) {
        case SDL_QUIT:
            world_->RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Losing focus is the desktop's "sent to the background".
                world_->SetApplicationPaused(true);
                audio_->PauseAll();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                audio_->ResumeAll();
                world_->SetApplicationPaused(false);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                world_->screen().SetWindowSize(e.window.data1, e.window.data2);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                input.PointerDown(WindowToLogical(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input.PointerUp(WindowToLogical(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            input.PointerMoved(WindowToLogical(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_SPACE) input.KeyPressed(Key::Space);
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.KeyPressed(Key::Escape);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                input.KeyPressed(Key::Return);
            if (e.key.keysym.sym == SDLK_F11) {
                const bool full = !world_->screen().fullScreen();
                SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                world_->screen().SetFullScreen(full);
            }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_SPACE) input.KeyReleased(Key::Space);
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                input.KeyReleased(Key::Escape);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                input.KeyReleased(Key::Return);
            break;
        default:
            break;
    }
}

int Application::RunWindow() {
    Uint64 last = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!world_->quitRequested()) {
        for (SDL_Event e; SDL_PollEvent(&e);) HandleEvent(e);
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last) / frequency;
        last = now;
        // The same frame as a headless one; only the drawing and the pacing are the window's.
        StepFrame(dt);
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
        world_->screen().SetWindowSize(w, h);
        render_->Render(*world_, *windowDevice_, true);
        SDL_RenderPresent(windowRenderer_);
        if (options_.MeasurementRun()) CountMeasuredFrame();
        // Pace to the target frame rate when vsync does not.
        const int fps = world_->screen().targetFrameRate();
        if (fps > 0) {
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            const double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
        }
    }
    if (options_.MeasurementRun()) std::cerr << frameStats_.Line() << std::endl;
    Quit();
    return 0;
}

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
    const SDL_Point size{std::max(screen.width(), 1), std::max(screen.height(), 1)};
    if (!screenshotTarget_ || screenshotTarget_->device().outputSize().x != size.x ||
        screenshotTarget_->device().outputSize().y != size.y) {
        screenshotTarget_.reset();
        auto target = std::make_unique<OffscreenTarget>(size.x, size.y);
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
