// What the engine and the software surface cost at a full-HD screen: one tick
// of every shape, as outlines and as corner trails, at a small and a large
// radius; the path builder and the curve-pair choice; a whole cycle.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "bench_registry.h"
#include "engine_setup.h"
#include "surface/software_surface.h"
#include "hosts/x11/frame_presenter.h"
#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
using benchmark::Counter;

// The radii of the tick cases: a small object and one of half the screen's height.
constexpr int smallRadius = 20;
constexpr int largeRadius = 540;
// The radius of the default object size (8 % of 1078).
constexpr int defaultRadius = 86;

void recordAllocations(benchmark::State& state, std::uint64_t since, const char* name)
{
    state.counters[name] = Counter(static_cast<double>(allocationCount() - since), Counter::kAvgIterations);
}

// Ticks one after the other, as the saver ticks: one in 361 sets up a cycle
// and one ends it, with its clear of the window, so the figure is a tick's
// cost averaged over whole cycles. The damage is taken after each tick as the
// live saver takes it; its area is what the live saver puts to the X server,
// in that many rectangles.
void tickBenchmark(benchmark::State& state, std::uint32_t shape, bool trail, int radius)
{
    VirtualClockHost host(caseSettings(shape, trail, radius));
    SoftwareSurface window(benchWidth, benchHeight);
    startCaseRun(host, window);
    window.takeDamage();

    std::vector<DamageRect> damage;
    double damagedPixels = 0, damageRects = 0;
    const std::uint64_t allocations = allocationCount();
    for (auto _ : state) {
        runCaseTick(host, window);
        window.takeDamageRects(damage, putRectangleCost);
        damageRects += static_cast<double>(damage.size());
        for (const DamageRect& rect : damage)
            damagedPixels += static_cast<double>(rect.right - rect.left) * (rect.bottom - rect.top);
    }
    recordAllocations(state, allocations, "allocs/tick");
    state.counters["damage_px"] = Counter(damagedPixels, Counter::kAvgIterations);
    state.counters["damage_rects"] = Counter(damageRects, Counter::kAvgIterations);
}

// Whole cycles: 361 ticks from step 0, the path built at its start, and at
// its end the next curve pair and the clear of the whole window.
void cycleBenchmark(benchmark::State& state, std::uint32_t shape, std::uint32_t rotation, std::uint32_t zoom,
                    bool trail, int radius)
{
    SaverSettings settings = caseSettings(shape, trail, radius);
    settings.objectRotation = rotation;
    settings.zoomOption = zoom;
    VirtualClockHost host(settings);
    SoftwareSurface window(benchWidth, benchHeight);
    startCaseRun(host, window);

    const std::uint64_t allocations = allocationCount();
    const int ticks = ticksPerCycle();
    for (auto _ : state) {
        for (int tick = 0; tick < ticks; ++tick)
            runVirtualTick(host, window);
        benchmark::DoNotOptimize(window.takeDamage());
    }
    recordAllocations(state, allocations, "allocs/cycle");
    state.counters["per_tick"] =
        Counter(static_cast<double>(state.iterations()) * ticks, Counter::kIsRate | Counter::kInvert);
}

// The end-of-cycle clear on its own: the whole window filled with black.
void clearBenchmark(benchmark::State& state)
{
    SoftwareSurface window(benchWidth, benchHeight);
    for (auto _ : state) {
        window.fillBackground(0, 0, benchWidth, benchHeight);
        benchmark::DoNotOptimize(window.takeDamage());
    }
}

// buildPath over every allowed curve pair in turn: some curves call the
// exponential or power function at every angle, others only read the tables.
void buildPathBenchmark(benchmark::State& state)
{
    CurvePairRun run;
    run.random.seed(benchSeed);
    const std::size_t pairs = allowedCurvePairs();
    std::size_t next = 0;
    const std::uint64_t allocations = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildPathOfPair(run, next));
        next = next + 1 == pairs ? 0 : next + 1;
    }
    recordAllocations(state, allocations, "allocs");
    state.counters["pairs"] = static_cast<double>(pairs);
}

void chooseCurvePairBenchmark(benchmark::State& state)
{
    CurvePairRun run;
    run.random.seed(benchSeed);
    for (auto _ : state)
        benchmark::DoNotOptimize(chooseNextCurvePair(run));
}
} // namespace

void registerEngineBenchmarks()
{
    for (const ShapeCase& shape : benchShapes) {
        for (const bool trail : {false, true}) {
            for (const int radius : {smallRadius, largeRadius}) {
                const std::string name = std::string("tick/") + shape.name + (trail ? "/trail" : "/outline") +
                                         "/r" + std::to_string(radius);
                benchmark::RegisterBenchmark(name.c_str(), tickBenchmark, shape.bit, trail, radius);
            }
        }
    }
    benchmark::RegisterBenchmark("tick/path/pixels", tickBenchmark, ShapeCircle, false, 0);
    benchmark::RegisterBenchmark("tick/path/lines", tickBenchmark, ShapeCircle, true, 0);

    benchmark::RegisterBenchmark("buildPath", buildPathBenchmark);
    benchmark::RegisterBenchmark("chooseCurvePair", chooseCurvePairBenchmark);
    benchmark::RegisterBenchmark("clear/1920x1080", clearBenchmark)->Unit(benchmark::kMicrosecond);

    // The settings as a new user has them: circles of 8 %, no turning, no zoom.
    benchmark::RegisterBenchmark("cycle/defaults", cycleBenchmark, ShapeCircle, RotateNone, 0u, false, defaultRadius)
        ->Unit(benchmark::kMillisecond);
    for (const ShapeCase& shape : benchShapes) {
        for (const bool trail : {false, true}) {
            const std::string name = std::string("cycle/") + shape.name + (trail ? "/trail" : "/outline") + "/r" +
                                     std::to_string(defaultRadius);
            benchmark::RegisterBenchmark(name.c_str(), cycleBenchmark, shape.bit, RotateClockwise, 0u, trail,
                                         defaultRadius)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Everything allowed: a new shape, rotation and zoom plan every cycle.
    benchmark::RegisterBenchmark("cycle/everything", cycleBenchmark, ShapeAll, RotateAll, ZoomAll, false,
                                 defaultRadius)
        ->Unit(benchmark::kMillisecond);
}

} // namespace lumetra
