// `lumetra render --cycles 1` as a whole process: start-up, settings, one
// cycle on the virtual clock and the PNG, with the peak memory of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench_registry.h"
#include "child_process.h"

namespace lumetra {
namespace {
void renderBenchmark(benchmark::State& state, std::string size, std::string length, std::string count)
{
    const std::string out = "/tmp/lumetra-bench-" + std::to_string(getpid()) + ".png";
    const std::vector<std::string> argv = {LUMETRA_TOOL, "render", "--defaults", "--seed", "20261222", "--size", size,
                                           length, count, "--out", out};
    double cpu = 0;
    double memory = 0;
    for (auto _ : state) {
        const ChildUsage usage = runMeasured(argv);
        if (usage.status != 0) {
            state.SkipWithError("lumetra render failed");
            break;
        }
        state.SetIterationTime(usage.wallSeconds);
        cpu += usage.userSeconds + usage.systemSeconds;
        memory = std::max(memory, usage.maxResidentMiB);
    }
    std::remove(out.c_str());
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["maxrss_MiB"] = memory;
}
} // namespace

void registerRenderProcessBenchmarks()
{
    const auto add = [](const std::string& name, const char* size, const char* length, const char* count) {
        benchmark::RegisterBenchmark(name.c_str(), renderBenchmark, size, length, count)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    add("process/render/800x600", "800x600", "--cycles", "1");
    add("process/render/1920x1080", "1920x1080", "--cycles", "1");
    // The same process without a tick: start-up, the clear and the PNG alone.
    add("process/render/1920x1080/no-ticks", "1920x1080", "--ticks", "0");
}

} // namespace lumetra
