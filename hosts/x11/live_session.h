#pragma once
// The state of one run of the live saver on X11, which each of its parts
// works on: the event dispatch and the dismissal (live_events.cpp), a new
// size and the memory it takes (live_resize.cpp), the loop on the clock
// (live_loop.cpp), and the run's start and end (live_saver.cpp).
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "hosts/common/clocked_host.h"
#include "hosts/common/dismissal.h"
#include "hosts/live/live_observer.h"
#include "hosts/live/monotonic_clock.h"
#include "hosts/x11/frame_presenter.h"
#include "hosts/x11/frame_rate_overlay.h"
#include "hosts/x11/live_saver.h"
#include "hosts/x11/live_surface.h"
#include "hosts/x11/live_target.h"

namespace lumetra {

// Whether the window is on the screen: an own window is unshown until its
// first map; any window may be hidden later and shown again.
enum class LiveShown { NotYet, Shown, Hidden };

// What ended the run; Running while it runs.
enum class LiveEnd { Running, Key, Button, Pointer, Closed, Signal, WindowDestroyed, WindowGone, TicksDone, OutOfMemory };

// How the end is named to an observer.
const char* endName(LiveEnd end);

struct LiveSession {
    LiveSession(const LiveRun& run, const SaverSettings& settings, LiveObserver* observer)
        : run(run), observer(observer), host(settings, liveCatchUpNs)
    {
    }

    const LiveRun& run;
    LiveObserver* const observer; // none for the shipped program
    Display* display = nullptr;
    LiveTarget target;
    FramePresenter presenter;
    LiveSurface surface;
    ClockedHost host;
    std::uint32_t seed = 0;         // the run's, the window mixed in when it was given none
    FrameRateOverlay frameRate;     // -fps

    LiveShown shown = LiveShown::NotYet;
    LiveEnd end = LiveEnd::Running;
    std::uint64_t ticks = 0;
    DamageRect exposed;
    std::vector<DamageRect> damage; // kept from tick to tick, so that a tick allocates nothing
    PointerWatch pointer;           // the full-screen saver's pointer, from where it stood
    bool inputGrabbed = false;
    bool sizeRefusalSaid = false;
    // Requests made through Xlib since the last flush (the window's set-up,
    // the handling of events): XCB's flush alone would leave them in Xlib's buffer.
    bool xlibRequestsMade = true;
};

// False on a window whose visual lumetra cannot draw on, and once the memory
// for a new size failed after it seemed to be there.
inline bool drawing(const LiveSession& s)
{
    return s.target.visualProblem.empty() && s.end != LiveEnd::OutOfMemory;
}

// The window is gone: nothing may be asked of it any more.
inline bool targetGone(const LiveSession& s)
{
    return s.end == LiveEnd::WindowDestroyed || s.end == LiveEnd::WindowGone;
}

// Ends the run for this reason; the first reason stands.
void endRun(LiveSession& s, LiveEnd end);

// How the pixels reach the server, for an observer: through shared memory or
// the socket, drawn straight into the image or copied into it.
PixelPath pixelPathOf(const LiveSession& s);

// Tells the observer that the window is there, at its size.
void announceReady(LiveSession& s);

// live_events.cpp: handles the events that Xlib holds already, reading
// nothing from the socket; true when it handled any.
bool handleQueuedEvents(LiveSession& s);

// live_resize.cpp: a new size of the window, or the old one kept when the
// memory for it cannot be had.
void resize(LiveSession& s, int width, int height);

// live_loop.cpp: events, ticks and puts until the run ends.
void runLoop(LiveSession& s, int signalFd);

} // namespace lumetra
