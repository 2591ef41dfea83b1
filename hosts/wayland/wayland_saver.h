#pragma once
// The live saver on Wayland: one full-screen xdg-shell surface on every output
// the compositor has, each with its own engine and figure on the saver's own
// monotonic clock, drawn into the software surface and sent through wl_shm
// buffers with exactly the damaged rectangles. A key, a button, the wheel, a
// touch or a pointer moved beyond the jitter rule ends it. This header brings no Wayland
// header to what includes it.
#include <cstdint>

#include "hosts/live/live_observer.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

struct WaylandRun {
    // Output k (the k-th output the saver meets, counting from 0, in the order
    // the compositor announces them; one that comes back counts anew) draws
    // with seed + k, so that with a given seed the first output draws exactly
    // what `lumetra render --seed seed` draws at its size.
    std::uint32_t seed = 0;
    bool announceSeed = false; // say each output's seed on stderr
    bool keepAwake = false;    // ask the compositor not to blank the outputs while it runs
};

// What a test program or a benchmark may watch and ask of a run, beside what
// LiveObserver tells of every live run (held, ended); the shipped program
// passes none. Outputs are named by their index k.
struct WaylandObserver : LiveObserver {
    // An output's surface got its first size: its name (empty when the
    // compositor gives none), its buffer in device pixels, the scale (in
    // 120ths) and the seed.
    virtual void outputShown(int /*index*/, const char* /*name*/, int /*width*/, int /*height*/, int /*scale120*/,
                             std::uint32_t /*seed*/)
    {
    }
    // An output's buffer got a new size, and was cleared.
    virtual void outputResized(int /*index*/, int /*width*/, int /*height*/, int /*scale120*/) {}
    // An output went, and its surface with it.
    virtual void outputGone(int /*index*/) {}
    // After the ticks of a wake: how many this output has drawn so far.
    virtual void outputTicked(int /*index*/, std::uint64_t /*ticksSoFar*/) {}
    // How many more ticks this output may draw; by default the run's own
    // ticksLeft, for each output alike.
    virtual std::uint64_t outputTicksLeft(int /*index*/, std::uint64_t /*ticksSoFar*/) { return ticksLeft(); }
    // Every output has drawn all the ticks it may, its holds and clears are
    // done, and the compositor has every commit. True ends the run (as
    // ticksLeft's 0 ends a run on X11); false keeps the screens standing still
    // until the run is ended otherwise, and is asked again whenever a new
    // output gets there too.
    virtual bool stopped() { return true; }
    // The seat's keyboard is there, or the pointer came into a surface
    // ("keyboard", "pointer").
    virtual void input(const char* /*what*/) {}
};

// The exit statuses of a run, as the X11 saver's.
constexpr int waylandRunEnded = 0;     // dismissed or signalled
constexpr int waylandRunFailed = 1;    // the compositor went away, lacks what the saver needs, no memory
constexpr int waylandStartRefused = 2; // no Wayland display

// Runs the saver until it is dismissed or signalled and returns the exit
// status; a run ended by a signal ends the process by that signal once the
// surfaces and the connection are closed. Every failure has its message on
// stderr.
int runWaylandSaver(const WaylandRun& run, const SaverSettings& settings, WaylandObserver* observer = nullptr);

} // namespace lumetra
