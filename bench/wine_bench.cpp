// The Windows build: the size of Lumetra.scr, and the time from `wine
// Lumetra.scr /s` to the first tick on the screen, on the display in
// $DISPLAY (black, as Xvfb -br starts it). scripts/bench.sh names the file in
// LUMETRA_SCR and prepares WINEPREFIX; the first run of the saver in a prefix
// is counted apart, the others are the time a user waits.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <csignal>
#include <string>

#include "bench_registry.h"
#include "child_process.h"
#include "screen_probe.h"

namespace lumetra {
namespace {
// Give up on a start that shows nothing after this long.
constexpr double startLimitSeconds = 60;

// Starts the saver and returns the seconds until something not black is on
// the screen, or -1; the saver is ended either way. lit is how many pixels
// were lit then: a tick's circle, not a window painted in another colour.
double timeToFirstTick(ScreenProbe& probe, const std::string& scr, long& lit)
{
    clearRoot(probe);
    const double started = nowSeconds();
    const pid_t saver = startChild({"wine", scr, "/s"});
    if (saver < 0)
        return -1;
    double elapsed = -1;
    while (nowSeconds() - started < startLimitSeconds) {
        lit = litPixelsOnRoot(probe);
        if (lit > 0) {
            elapsed = nowSeconds() - started;
            break;
        }
        sleepSeconds(0.001);
    }
    kill(saver, SIGKILL);
    waitForChild(saver, started);
    // The killed saver's window goes with its connection to the server.
    for (int tries = 0; tries < 200 && litPixelsOnRoot(probe) > 0; ++tries) {
        clearRoot(probe);
        sleepSeconds(0.01);
    }
    return elapsed;
}

void firstTickBenchmark(benchmark::State& state)
{
    const std::string scr = environment("LUMETRA_SCR");
    struct stat file {};
    if (scr.empty() || stat(scr.c_str(), &file) != 0) {
        state.SkipWithError("set LUMETRA_SCR to the built Lumetra.scr (scripts/bench.sh does)");
        return;
    }
    ScreenProbe probe;
    std::string error;
    if (!openProbe(probe, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    long lit = 0;
    const double first = timeToFirstTick(probe, scr, lit);
    if (first < 0) {
        state.SkipWithError("the saver drew nothing under Wine");
        closeProbe(probe);
        return;
    }
    // How long one look at the screen takes: the resolution of the figure.
    const double lookStarted = nowSeconds();
    litPixelsOnRoot(probe);
    const double look = nowSeconds() - lookStarted;
    for (auto _ : state) {
        const double seconds = timeToFirstTick(probe, scr, lit);
        if (seconds < 0) {
            state.SkipWithError("the saver drew nothing under Wine");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["scr_bytes"] = static_cast<double>(file.st_size);
    state.counters["first_launch_ms"] = first * 1000;
    state.counters["look_ms"] = look * 1000;
    state.counters["lit_px"] = static_cast<double>(lit);
    closeProbe(probe);
}
} // namespace

void registerWineBenchmarks()
{
    benchmark::RegisterBenchmark("windows/first-tick", firstTickBenchmark)
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
}

} // namespace lumetra
