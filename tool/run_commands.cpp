#include "tool/run_commands.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/time_seed.h"
#include "hosts/virtual_clock/trace_surface.h"
#include "hosts/virtual_clock/virtual_clock_host.h"
#include "files/output/output_place.h"
#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "tool/tool_settings.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
// The settings as the saver would load them, then the options over them.
SaverSettings prepareSettings(const RunOptions& options)
{
    std::string path;
    SaverSettings settings = loadToolSettings(options, path);
    applySettingsOptions(options, settings);
    return settings;
}

std::uint32_t seedFor(const RunOptions& options)
{
    if (options.seed)
        return *options.seed;
    // As the saver seeds itself: the calendar time in seconds. Said on stderr so
    // that the figure can be made again.
    const std::uint32_t seed = timeSeed();
    std::fprintf(stderr, "lumetra: seed %u\n", seed);
    return seed;
}
// The PNG encoder's threads: --jobs, else one for each core this process may
// run on (taskset, a container's CPU set), at most mostJobs.
int pngJobs(const RunOptions& options)
{
    if (options.jobs)
        return *options.jobs;
    int cores = 0;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = CPU_COUNT(&allowed);
    if (cores <= 0)
        cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, mostJobs);
}
} // namespace

int renderCommand(const RunOptions& options, const std::string& outPath)
{
    // A place that cannot take the picture is refused before the run.
    const OutputPlace place = findOutputPlace(outPath, StandardOutputName::Allowed);
    if (!place.problem.empty()) {
        std::fprintf(stderr, "lumetra: %s: cannot be written: %s\n", outPath.c_str(), place.problem.c_str());
        return 1;
    }
    const SaverSettings settings = prepareSettings(options);
    const int jobs = pngJobs(options);
    SoftwareSurface window(options.width, options.height);
    VirtualClockHost host(settings);

    // With --cycles the picture is the finished figure: the window as it stood
    // just before the last cycle's end-of-cycle clear. It is written there and
    // then, rather than kept in a copy of the whole window until the end.
    const std::uint64_t ticks = requestedTicks(options);
    bool written = false;
    bool writeFailed = false;
    std::string error;
    std::uint64_t tick = 0;
    if (!options.ticks) {
        host.beforeClear = [&] {
            if (tick + 1 == ticks && !written) {
                writeFailed = !writePng(window, outPath, error, jobs);
                written = true;
            }
        };
    }

    startVirtualRun(host, window, options.width, options.height, seedFor(options));
    for (; tick < ticks; ++tick) {
        if (!runVirtualTick(host, window))
            break;
    }

    if (!written)
        writeFailed = !writePng(window, outPath, error, jobs);
    if (writeFailed) {
        std::fprintf(stderr, "lumetra: %s: not written: %s\n", outPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

int traceCommand(const RunOptions& options)
{
    const SaverSettings settings = prepareSettings(options);
    TraceSurface window(stdout);
    VirtualClockHost host(settings);
    // The run stops at the first write that fails, a completion delay's
    // remaining seconds included.
    host.onEvent = [&](const std::string& event) {
        window.event(event);
        host.ending = host.ending || window.failed();
    };

    startVirtualRun(host, window, options.width, options.height, seedFor(options));
    const std::uint64_t ticks = requestedTicks(options);
    for (std::uint64_t tick = 0; tick < ticks && !window.failed(); ++tick) {
        if (!host.timerRunning)
            break;
        window.event("tick " + std::to_string(tick));
        runVirtualTick(host, window);
    }
    window.flush();
    if (window.writeError() == EPIPE) {
        // The reader has gone (lumetra trace | head): end as a Unix tool ends
        // then, by the signal, quietly.
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    if (window.failed()) {
        std::fprintf(stderr, "lumetra: standard output: %s\n", std::strerror(window.writeError()));
        return 1;
    }
    return 0;
}

int settingsCommand(const RunOptions& options)
{
    std::string path;
    const SaverSettings s = loadToolSettings(options, path);
    std::printf("settings-file %s\n", path.c_str());
    std::printf("images-per-sec %u\n", imagesPerSecFromStepInterval(s.stepInterval));
    std::printf("object-size %u\n", percentFromRadiusFactor(s.radiusFactor));
    std::printf("end-delay %d\n", s.endDelay);
    std::printf("connect-dots %s\n", s.joinTheDots == 1 ? "on" : "off");
    std::printf("colour %s\n", colourName(s.colourOption));
    std::printf("shapes %s\n", choiceNamesOf(shapeChoices, s.objectShape).c_str());
    std::printf("rotations %s\n", choiceNamesOf(rotationChoices, s.objectRotation).c_str());
    std::printf("zoom %s\n", choiceNamesOf(zoomChoices, s.zoomOption).c_str());
    return 0;
}

} // namespace lumetra
