// The live X11 saver as a user runs it: `lumetra run` drawing into the root
// window of the display in $DISPLAY (an Xvfb of 1920x1080 in scripts/bench.sh).
// From the kernel's accounting of the process: the CPU time per second of
// animation, at the default 50 images per second and at 1000; from the run's
// event log: the bytes that the damaged rectangles put to the server per
// tick, against a whole frame.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "bench_registry.h"
#include "child_process.h"
#include "screen_probe.h"

namespace lumetra {
namespace {
using benchmark::Counter;

// The first second is left out: the window's first clear and whole-frame put.
constexpr double settleSeconds = 1.0;

double measuredSeconds()
{
    const double seconds = std::atof(environment("LUMETRA_LIVE_SECONDS", "5").c_str());
    return seconds > 0 ? seconds : 5;
}

std::vector<std::string> saverCommand(const ScreenProbe& probe, int imagesPerSec, bool shm,
                                      const std::vector<std::string>& object)
{
    char window[32];
    std::snprintf(window, sizeof window, "0x%lx", probe.root);
    // The default settings, except that the figure is not held at the end of a
    // cycle: every second measured is one of animation.
    std::vector<std::string> argv = {LUMETRA_LIVE_PROBE, "run", "--window-id", window, "--defaults", "--seed", "20261222",
                                     "--end-delay", "0", "--images-per-sec", std::to_string(imagesPerSec)};
    if (!shm)
        argv.push_back("--no-shm");
    argv.insert(argv.end(), object.begin(), object.end());
    return argv;
}

// What a run's event log says: ticks, and the rectangles put.
struct PutTotals {
    double ticks = 0;
    double puts = 0;
    double pixels = 0;
    double wholeFrames = 0;
    double wholeFramePixels = 0;
};

PutTotals readEventLog(const std::string& path, int width, int height)
{
    PutTotals totals;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "tick") {
            ++totals.ticks;
        } else if (word == "put") {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (words >> left >> top >> right >> bottom) {
                ++totals.puts;
                totals.pixels += static_cast<double>(right - left) * (bottom - top);
                if (right - left == width && bottom - top == height) {
                    ++totals.wholeFrames;
                    totals.wholeFramePixels += static_cast<double>(width) * height;
                }
            }
        }
    }
    return totals;
}

void liveBenchmark(benchmark::State& state, int imagesPerSec, bool shm, std::vector<std::string> object)
{
    ScreenProbe probe;
    std::string error;
    if (!openProbe(probe, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const pid_t server = static_cast<pid_t>(std::atoi(environment("LUMETRA_BENCH_XSERVER_PID", "0").c_str()));
    const double seconds = measuredSeconds();
    const std::string logPath = "/tmp/lumetra-live-bench-" + std::to_string(getpid()) + ".log";

    double cpuPerSecond = 0, serverPerSecond = 0, memory = 0;
    PutTotals totals;
    double logSeconds = 0;
    for (auto _ : state) {
        // The CPU run, without the event log, whose writes would cost time of their own.
        const double started = nowSeconds();
        const pid_t saver = startChild(saverCommand(probe, imagesPerSec, shm, object));
        if (saver < 0) {
            state.SkipWithError("lumetra run could not be started");
            break;
        }
        sleepSeconds(settleSeconds);
        const double t0 = nowSeconds(), c0 = processCpuSeconds(saver);
        const double s0 = server > 0 ? processCpuSeconds(server) : 0;
        sleepSeconds(seconds);
        const double t1 = nowSeconds(), c1 = processCpuSeconds(saver);
        const double s1 = server > 0 ? processCpuSeconds(server) : 0;
        memory = residentPeakMiB(saver);
        kill(saver, SIGTERM);
        const ChildUsage usage = waitForChild(saver, started);
        if (c0 < 0 || c1 < 0 || usage.status != 0) {
            state.SkipWithError("lumetra run ended early or failed");
            break;
        }
        state.SetIterationTime(t1 - t0);
        cpuPerSecond = (c1 - c0) / (t1 - t0);
        serverPerSecond = server > 0 ? (s1 - s0) / (t1 - t0) : 0;

        // The put run, with the log.
        std::vector<std::string> argv = saverCommand(probe, imagesPerSec, shm, object);
        argv.insert(argv.end(), {"--event-log", logPath});
        const double logged = nowSeconds();
        const pid_t counted = startChild(argv);
        sleepSeconds(settleSeconds + seconds);
        kill(counted, SIGTERM);
        waitForChild(counted, logged);
        logSeconds = nowSeconds() - logged;
        totals = readEventLog(logPath, probe.width, probe.height);
        std::remove(logPath.c_str());
    }
    const double frameBytes = 4.0 * probe.width * probe.height;
    const double bytesPerTick = totals.ticks > 0 ? 4 * totals.pixels / totals.ticks : 0;
    // Without the whole frames of the first clear and of the clear at each
    // cycle's end: what a tick's drawing sends.
    const double drawnBytesPerTick =
        totals.ticks > 0 ? 4 * (totals.pixels - totals.wholeFramePixels) / totals.ticks : 0;
    state.counters["cpu_ms/s"] = cpuPerSecond * 1000;
    state.counters["server_ms/s"] = serverPerSecond * 1000;
    state.counters["maxrss_MiB"] = memory;
    state.counters["ticks/s"] = logSeconds > 0 ? totals.ticks / logSeconds : 0;
    state.counters["bytes/tick"] = bytesPerTick;
    state.counters["drawn_bytes/tick"] = drawnBytesPerTick;
    state.counters["frame_bytes"] = frameBytes;
    state.counters["frame_share_%"] = 100 * bytesPerTick / frameBytes;
    state.counters["whole_frame_puts"] = totals.wholeFrames;
    state.counters["puts/tick"] = totals.ticks > 0 ? totals.puts / totals.ticks : 0;
    char label[64];
    std::snprintf(label, sizeof label, "%dx%d %s", probe.width, probe.height, shm ? "MIT-SHM" : "XPutImage");
    state.SetLabel(label);
    closeProbe(probe);
}
} // namespace

void registerLiveBenchmarks()
{
    const auto add = [](const std::string& name, int rate, bool shm, std::vector<std::string> object) {
        benchmark::RegisterBenchmark(name.c_str(), liveBenchmark, rate, shm, object)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    };
    // The default object: circles of 8 % of the screen's height.
    for (const int rate : {50, 1000}) {
        for (const bool shm : {true, false})
            add("live/" + std::to_string(rate) + (shm ? "/shm" : "/no-shm"), rate, shm, {});
    }
    // Objects of half the screen's height: each tick draws a few thousand
    // pixels of outline, or a few dozen of corner trails, spread over a box
    // of about a million.
    add("live/50/shm/circle-r539", 50, true, {"--shapes", "circle", "--object-size", "50"});
    add("live/50/shm/star8-trail-r539", 50, true, {"--shapes", "star8", "--connect-dots", "--object-size", "50"});
}

} // namespace lumetra
