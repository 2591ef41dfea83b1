// Our drawing against a real peer: the segments, circles and pixels of one
// whole cycle, recorded from the engine and replayed onto the software
// surface and onto Cairo. Each case runs once per implementation under the
// names peer/ours/CASE and peer/cairo/CASE; the summary gives their ratio.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench_registry.h"
#include "cairo_surface.h"
#include "cycle_recording.h"
#include "engine_setup.h"
#include "settings/record/choice_bits.h"
#include "surface/software_surface.h"

namespace lumetra {
namespace {
using benchmark::Counter;

constexpr int smallRadius = 20;
constexpr int largeRadius = 540;

struct PeerCase {
    std::uint32_t shape;
    bool trail;
    int radius;
};

// How far the two pictures of a case agree, worked out once per case.
struct Agreement {
    double litOurs = 0;
    double litCairo = 0;
    double differing = 0; // pixels of a different colour
};

Agreement compare(const CycleRecording& recording)
{
    SoftwareSurface ours(recording.width, recording.height);
    CairoSurface cairo(recording.width, recording.height);
    replayOnto(recording, ours);
    replayOnto(recording, cairo);
    const std::uint32_t* a = ours.pixels();
    const std::uint32_t* b = cairo.pixels();
    const int stride = cairo.stride();
    Agreement result;
    for (int y = 0; y < recording.height; ++y) {
        for (int x = 0; x < recording.width; ++x) {
            const std::uint32_t p = a[static_cast<std::size_t>(y) * recording.width + x] & 0xFFFFFFu;
            const std::uint32_t q = b[static_cast<std::size_t>(y) * stride + x] & 0xFFFFFFu;
            result.litOurs += p != 0;
            result.litCairo += q != 0;
            result.differing += p != q;
        }
    }
    return result;
}

const Agreement& agreementOf(const std::string& name, const CycleRecording& recording)
{
    static std::map<std::string, Agreement> known;
    auto found = known.find(name);
    if (found == known.end())
        found = known.emplace(name, compare(recording)).first;
    return found->second;
}

template <typename PeerSurface>
void replayBenchmark(benchmark::State& state, std::string caseName, PeerCase c)
{
    const CycleRecording recording = recordCycle(caseSettings(c.shape, c.trail, c.radius), benchWidth, benchHeight);
    PeerSurface surface(benchWidth, benchHeight);
    for (auto _ : state) {
        replayOnto(recording, surface);
        benchmark::DoNotOptimize(surface.pixels());
    }
    const Agreement& agreement = agreementOf(caseName, recording);
    state.counters["segments"] = recording.segments;
    state.counters["circles"] = recording.arcs;
    state.counters["pixels"] = recording.pixels;
    state.counters["lit_ours"] = agreement.litOurs;
    state.counters["lit_cairo"] = agreement.litCairo;
    state.counters["differ"] = agreement.differing;
}

template <typename PeerSurface>
void clearBenchmark(benchmark::State& state)
{
    PeerSurface surface(benchWidth, benchHeight);
    for (auto _ : state) {
        surface.fillBackground(0, 0, benchWidth, benchHeight);
        benchmark::DoNotOptimize(surface.pixels());
    }
}

void registerCase(const std::string& caseName, PeerCase c)
{
    benchmark::RegisterBenchmark(("peer/ours/" + caseName).c_str(), replayBenchmark<SoftwareSurface>, caseName, c)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("peer/cairo/" + caseName).c_str(), replayBenchmark<CairoSurface>, caseName, c)
        ->Unit(benchmark::kMicrosecond);
}
} // namespace

void registerPeerBenchmarks()
{
    for (const ShapeCase& shape : benchShapes) {
        for (const bool trail : {false, true}) {
            // A circle draws the same whole circle with "Connect Dots" on.
            if (shape.bit == ShapeCircle && trail)
                continue;
            for (const int radius : {smallRadius, largeRadius}) {
                registerCase(std::string(shape.name) + (trail ? "/trail" : "/outline") + "/r" + std::to_string(radius),
                             {shape.bit, trail, radius});
            }
        }
    }
    registerCase("path/pixels", {ShapeCircle, false, 0});
    registerCase("path/lines", {ShapeCircle, true, 0});
    benchmark::RegisterBenchmark("peer/ours/clear", clearBenchmark<SoftwareSurface>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("peer/cairo/clear", clearBenchmark<CairoSurface>)->Unit(benchmark::kMicrosecond);
}

} // namespace lumetra
