#pragma once
// `lumetra run`: the saver live on the X display, in a window of its own, full
// screen, in the window that XScreenSaver names, or in a given window. It is
// also what `lumetra` does with no subcommand, and it takes XScreenSaver's
// single-dash spelling of its options (-root, -window-id ID).
#include <string>
#include <vector>

#include "portable/tool/tool_options.h"

namespace CLI {
class App;
}

namespace lumetra {

struct LiveProbe; // portable/x11/live_saver.h, which brings Xlib's macros
struct WaylandObserver; // portable/wayland/wayland_saver.h

struct LiveOptions {
    bool window = false;
    bool fullScreen = false;
    bool root = false;
    std::string windowIdText;
    bool windowIdGiven = false;   // even as an empty word, which is no window id

    // Changes to the bit sets after the other settings options, one toggle of
    // XScreenSaver's settings program each: a list of names per use.
    std::vector<std::string> addShapes, removeShapes;
    std::vector<std::string> addRotations, removeRotations;
    std::vector<std::string> addZoom, removeZoom;
    bool noShm = false;

    // The saver on Wayland, full screen on every output (--wayland, or no
    // host option with WAYLAND_DISPLAY set and DISPLAY not).
    bool wayland = false;
    bool keepAwake = false;
};

// Adds the `run` subcommand with its options to the tool.
CLI::App* addRunCommand(CLI::App& app, RunOptions& options, LiveOptions& live);

// Parses the command line as the tool does, after two XScreenSaver conventions:
// a command line that names no subcommand runs the saver, and a run's long
// options may be written with one dash. Throws what CLI::App::parse throws.
void parseCommandLine(CLI::App& app, CLI::App& run, int argc, char** argv);

// The words that parseCommandLine hands to the parser.
std::vector<std::string> saverArguments(CLI::App& app, CLI::App& run, int argc, char** argv);

// Runs the saver live; finishRunOptions has been called on options. A test
// program may hand a probe (see live_saver.h) or a Wayland observer (see
// wayland_saver.h); the tool hands none.
int runCommand(const RunOptions& options, const LiveOptions& live, const LiveProbe* probe = nullptr,
               WaylandObserver* waylandObserver = nullptr);

} // namespace lumetra
