#pragma once
// The live saver on X11: the engine driven by a window's events and a
// monotonic clock, drawing into the software surface, whose damaged rectangle
// goes to the window after each tick. This header brings no X11 header (and
// none of Xlib's macros) to what includes it.
#include <cstdint>
#include <string>

#include "settings/record/saver_settings.h"

namespace lumetra {

// Where the saver draws: a window of its own, a full-screen window that input
// dismisses, the window that XScreenSaver names (or the root window), or a
// window given by its id.
enum class LiveMode { Window, FullScreen, Root, WindowId };

// A window id as XScreenSaver and window managers write it: decimal, or
// hexadecimal after 0x. Zero is no window.
bool parseWindowId(const std::string& text, unsigned long& id);

struct LiveObserver; // hosts/live/live_observer.h

struct LiveRun {
    std::string displayName;      // the X display; empty for DISPLAY's
    LiveMode mode = LiveMode::Window;
    unsigned long windowId = 0;   // for LiveMode::WindowId
    int width = 800;              // the own window's first size, for LiveMode::Window
    int height = 600;
    bool positioned = false;      // the own window's place on the screen (-geometry): from the
    int x = 0, y = 0;             // left and top, or from the right and bottom edges
    bool fromRight = false, fromBottom = false;
    std::uint32_t seed = 0;
    // The seed is the time's: the window's id and its place on the screen are
    // mixed into it, so that savers started in the same second on different
    // monitors draw different figures. A seed given is taken as it is.
    bool mixWindowIntoSeed = false;
    bool announceSeed = false;    // say the seed on stderr once the window is there
    bool shmAllowed = true;       // false: every put goes through the socket (--no-shm)
    bool mono = false;            // every colour drawn as white (-mono)
    bool synchronous = false;     // every request waits for the server (-sync)
    bool showFrameRate = false;   // the images per second and the CPU share in a corner (-fps)
};

// The seed of a run that was given none: the time's seed with the window's
// id and its place on the screen mixed in.
std::uint32_t seedForWindow(std::uint32_t timeSeed, unsigned long window, int x, int y);

// The exit statuses of a live run.
constexpr int liveRunEnded = 0;      // dismissed, closed, signalled or done
constexpr int liveRunFailed = 1;     // lost display, no memory for the window
constexpr int liveStartRefused = 2;  // no display, no such window, no TrueColor visual for a window of its own

// Runs the saver with these settings until it is dismissed, closed or
// signalled, and returns the exit status; a run ended by a signal ends the
// process by that signal once the window and the display are closed. Every
// failure has its message on stderr. A test program or a benchmark may hand an
// observer, told of each event of the run; the shipped program hands none.
int runLiveSaver(const LiveRun& run, const SaverSettings& settings, LiveObserver* observer = nullptr);

} // namespace lumetra
