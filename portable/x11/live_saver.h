#pragma once
// The live saver on X11: the engine driven by a window's events and a
// monotonic clock, drawing into the software surface, whose damaged rectangle
// goes to the window after each tick.
#include <cstdint>
#include <string>

#include "portable/x11/live_target.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct LiveRun {
    LiveMode mode = LiveMode::Window;
    unsigned long windowId = 0;   // for LiveMode::WindowId
    int width = 800;              // the own window's first size, for LiveMode::Window
    int height = 600;
    std::uint32_t seed = 0;
    bool announceSeed = false;    // say the seed on stderr once the window is there

    // For tests: end after this many ticks (once their completion delay and
    // clear are done), and save what the window shows then as a PNG.
    bool exitAfterTicks = false;
    std::uint64_t tickLimit = 0;
    std::string screenshotPath;
    // For tests: a line per event of the run (ready, tick, size, put, hold, end).
    std::string eventLogPath;
    bool shmAllowed = true;
};

// The exit statuses of a live run.
constexpr int liveRunEnded = 0;      // dismissed, closed, signalled or done
constexpr int liveRunFailed = 1;     // lost display, screenshot not written
constexpr int liveStartRefused = 2;  // no display, no such window, unusable visual

// Runs the saver with these settings until it is dismissed, closed or
// signalled, and returns the exit status. Every failure has its message on
// stderr.
int runLiveSaver(const LiveRun& run, const SaverSettings& settings);

} // namespace lumetra
