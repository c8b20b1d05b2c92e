// One frame of a real run: the scene "game" headless with the autopilot playing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "game/GameController.h"
#include "platform/app/Application.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"
#include "scenes/GameScenes.h"

namespace {

// The game started headless, past the logo, with a run under way for `runFrames` frames.
std::unique_ptr<engine::Application> StartRun(benchmark::State& state, int runFrames) {
    // Every call passes the same seed, so each repetition is given the same starting point.
    engine::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = "/tmp/pimoly-bench-data";
    auto app = std::make_unique<engine::Application>(options);
    std::string error;
    if (!app->Init(&error)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    scenes::RegisterGameScenes(*app);
    app->world().scenes().LoadScene("game");
    // These frames must come before the controller is fetched: it is used straight away, so the
    // loaded scene has to have it in place by then.
    for (int i = 0; i < 240; ++i) app->StepFrame(engine::Application::kHeadlessFrame);
    auto* gc = pimoly::GameController::instance();
    gc->inputEable = true;
    gc->StartGame();
    // The autopilot goes on before the warm-up frames, so that it is already playing the run while
    // they pass.
    app->automation().SetAutopilotEnabled(true);
    for (int i = 0; i < runFrames; ++i) app->StepFrame(engine::Application::kHeadlessFrame);
    return app;
}

void BM_RunFrame(benchmark::State& state) {
    auto app = StartRun(state, 600);
    // A null app means StartRun has already reported the error to the benchmark state, so there is
    // nothing more to say here.
    if (!app) return;
    // Taken after the warm-up, so starting the game is not counted. 1,200 allocations over 400
    // iterations would report 3 per frame.
    const long before = AllocationCount();
    for (auto _ : state) app->StepFrame(engine::Application::kHeadlessFrame);
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    // Stored as 1 or 0. Only aggregates are reported, so with three repetitions a mean of about
    // 0.67 says that one of them was no longer in a run at its end, and its frame time is then not
    // purely that of play.
    state.counters["still_running"] =
        pimoly::GameController::instance()->GetStatus() == pimoly::GameControllerEnums::GameStatus::Ingame;
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Drawing one frame of a run with the software renderer (what a headless screenshot costs).
void BM_RenderRunFrameSoftware(benchmark::State& state) {
    auto app = StartRun(state, 300);
    if (!app) return;
    engine::OffscreenTarget target(app->world().screen().width(), app->world().screen().height());
    double exact = 0, stretched = 0, rasterised = 0;
    // Frames that make no sprite raster allocate only for a label whose text changed (its texture).
    long plainAllocations = 0;
    long plainFrames = 0;
    for (auto _ : state) {
        // The step is inside the timed loop, so the reported time is stepping plus drawing; only
        // the allocation count is narrowed to the drawing.
        app->StepFrame(engine::Application::kHeadlessFrame);
        const long before = AllocationCount();  // drawing only
        app->render().Render(app->world(), target.device());
        // Flushed within the iteration, so that drawing still queued in the device is paid for by
        // the frame that asked for it.
        target.device().Flush();
        const engine::RasterFrame& frame = app->render().lastRasterFrame();
        exact += frame.exact;
        stretched += frame.stretched;
        rasterised += frame.rasterised;
        // Only these frames enter the allocation average, and plainFrames is its divisor. With 100
        // iterations, 90 of them plain and 45 allocations among those, the counter shows 45 / 90 =
        // 0.5.
        if (frame.rasterised == 0) {
            plainAllocations += AllocationCount() - before;
            ++plainFrames;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    // When every frame made a raster there is nothing to divide by and 0 is reported, the same
    // figure as for plain frames that allocate nothing.
    state.counters["allocs_per_frame_without_rasters"] =
        plainFrames ? static_cast<double>(plainAllocations) / static_cast<double>(plainFrames) : 0;
    state.counters["exact_per_frame"] = exact / frames;
    state.counters["stretched_per_frame"] = stretched / frames;
    state.counters["rasterised_per_frame"] = rasterised / frames;
}
BENCHMARK(BM_RenderRunFrameSoftware)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The headless `screenshot` command on a run frame: drawing offscreen and writing the PNG file.
void BM_Screenshot(benchmark::State& state) {
    auto app = StartRun(state, 300);
    if (!app) return;
    const std::string path = "/tmp/pimoly-bench-screenshot.png";
    std::string error;
    for (auto _ : state) {
        // Stepping first gives each screenshot a new frame, and its cost is part of the measured
        // time. The same file is written over each time.
        app->StepFrame(engine::Application::kHeadlessFrame);
        if (!app->SaveScreenshot(path, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_Screenshot)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The PNG encoding of a screenshot alone, into memory.
void BM_EncodeScreenshotPng(benchmark::State& state) {
    auto app = StartRun(state, 300);
    if (!app) return;
    engine::OffscreenTarget target(app->world().screen().width(), app->world().screen().height());
    // Drawn once, outside the loop, so every iteration encodes the same picture. The surface below
    // is a reference obtained from the target, which must therefore outlive the loop.
    app->render().Render(app->world(), target.device());
    const SDL_Surface& pixels = target.Pixels();
    // The writer and the output buffer live across iterations, so storage they keep can serve the
    // next encoding.
    engine::PngWriter writer;
    std::vector<uint8_t> png;
    std::string error;
    for (auto _ : state) {
        if (!writer.Encode(pixels, png, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_EncodeScreenshotPng)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
