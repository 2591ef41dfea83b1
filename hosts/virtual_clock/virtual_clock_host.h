#pragma once
// The portable host: runs one saver, with its own engine, on a virtual clock.
// Each timer tick follows the last after the timer's period; sleeps move the
// clock on instead of being waited out. The same host drives the headless
// renderer and the tracer, so a seed and a size always give the same ticks.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform.h"
#include "engine/saver_engine.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct VirtualClockHost final : BlockingHost {
    explicit VirtualClockHost(const SaverSettings& settings) : engine(settings) {}

    SaverEngine engine;
    int clientWidth = 0;
    int clientHeight = 0;
    std::uint64_t nowMs = 0;       // the virtual clock
    std::uint32_t timerPeriodMs = 0;
    bool timerRunning = false;
    std::uint64_t nextTickMs = 0;  // when the running timer fires next
    bool ending = false;           // set by the run: sleeps are cut short from then on

    // Called with the surface just before each clear of the window: the
    // renderer keeps the finished figure from here.
    std::function<void()> beforeClear;
    // Called with each of the run's own events, to be traced: "size 800 600",
    // "timer start 20", "timer stop", "sleep 1000".
    std::function<void(const std::string& event)> onEvent;

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    bool sleep(std::uint32_t ms) override;
    void clearWindow(Surface& surface) override;
    void clientSized(int width, int height) override;
};

// The start of a run: startSaverWindow on this host (window creation with the
// seed, the client size, one clear of the whole window).
void startVirtualRun(VirtualClockHost& host, Surface& window, int clientWidth, int clientHeight,
                     std::uint32_t seed);

// One timer tick on the virtual clock: the clock moves to the tick's time, then
// the window procedure draws one step. Returns false when no timer runs, so no
// tick can come.
bool runVirtualTick(VirtualClockHost& host, Surface& window);

} // namespace lumetra
