// One frame of a scene with 1,000 objects, each with an updating component and a running timed sequence.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "platform/World.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

long AllocationCount() {
    return g_allocations.load();
}

// Counting replacement of the global allocator; g++ cannot see that malloc and free pair up here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class Spinner : public engine::Component {
  public:
    void Start() override { StartSequence(Pulse(), "pulse"); }
    void Update() override {
        auto p = gameObject().localPosition();
        p.x += 0.5f * world().time().deltaTime();
        if (p.x > 10.0f) p.x = -10.0f;
        gameObject().SetLocalPosition(p);
    }
    engine::Sequence Pulse() {
        for (;;) {
            ++pulses;
            co_await engine::NextFrame();
            co_await engine::WaitForSeconds(0.05f);
        }
    }
    long pulses = 0;
};

void BM_FrameOf1000Objects(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 1000; ++i) {
        auto* go = world.CreateGameObject("obj");
        go->SetLocalPosition({static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) * 0.1f, 0});
        go->AddComponent<Spinner>();
    }
    // Warm up: starts, first waits, vector growth.
    for (int i = 0; i < 120; ++i) world.Step(1.0 / 60.0);
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        world.Step(1.0 / 60.0);
        ++frames;
    }
    const long allocations = g_allocations.load() - before;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    state.counters["sequences"] = static_cast<double>(world.sequences().RunningCount());
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
