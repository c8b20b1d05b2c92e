// One frame of a real run: the scene "game" headless, the autopilot playing, nothing rendered.
#include <benchmark/benchmark.h>

#include "game/GameController.h"
#include "platform/app/Application.h"
#include "scenes/GameScenes.h"

namespace {

void BM_RunFrame(benchmark::State& state) {
    engine::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = "/tmp/pimoly-bench-data";
    engine::Application app(options);
    std::string error;
    if (!app.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    scenes::RegisterGameScenes(app);
    app.world().scenes().LoadScene("game");
    for (int i = 0; i < 240; ++i) app.StepFrame(engine::Application::kHeadlessFrame);
    auto* gc = pimoly::GameController::instance();
    gc->inputEable = true;
    gc->StartGame();
    app.automation().SetAutopilotEnabled(true);
    for (int i = 0; i < 600; ++i) app.StepFrame(engine::Application::kHeadlessFrame);
    for (auto _ : state) app.StepFrame(engine::Application::kHeadlessFrame);
    state.counters["status_ingame"] = gc->GetStatus() == pimoly::GameControllerEnums::GameStatus::Ingame;
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

#include "platform/render/RenderDevice.h"
#include "platform/render/RenderSystem.h"

namespace {

// Drawing one frame of a run with the software renderer (what a headless screenshot costs).
void BM_RenderRunFrameSoftware(benchmark::State& state) {
    engine::AppOptions options;
    options.headless = true;
    options.seed = 1;
    options.dataDir = "/tmp/pimoly-bench-data";
    engine::Application app(options);
    std::string error;
    if (!app.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    scenes::RegisterGameScenes(app);
    app.world().scenes().LoadScene("game");
    for (int i = 0; i < 240; ++i) app.StepFrame(engine::Application::kHeadlessFrame);
    auto* gc = pimoly::GameController::instance();
    gc->inputEable = true;
    gc->StartGame();
    app.automation().SetAutopilotEnabled(true);
    for (int i = 0; i < 300; ++i) app.StepFrame(engine::Application::kHeadlessFrame);
    engine::OffscreenTarget target(app.world().screen().width(), app.world().screen().height());
    for (auto _ : state) {
        app.StepFrame(engine::Application::kHeadlessFrame);
        app.render().Render(app.world(), target.device());
        target.device().Flush();
    }
}
BENCHMARK(BM_RenderRunFrameSoftware)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
