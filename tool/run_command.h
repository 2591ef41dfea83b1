#pragma once
// `lumetra run`: the saver live on the X display, in a window of its own, full
// screen, in the window that XScreenSaver names, or in a given window; or on
// Wayland, full screen on every output. It is
// also what `lumetra` does with no subcommand, and it takes XScreenSaver's
// single-dash spelling of its options (-root, -window-id ID).
#include <optional>
#include <string>
#include <vector>

#include "tool/tool_options.h"
#include "hosts/wayland/wayland_saver.h"
#include "hosts/x11/live_saver.h"
#include "settings/record/saver_settings.h"

namespace CLI {
class App;
}

namespace lumetra {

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
    bool fastest = false;         // 1000 images a second, over --images-per-sec

    // The options that every XScreenSaver saver takes.
    std::string displayName;
    std::optional<std::string> visualText, geometryText, delayText;
    bool install = false, mono = false, sync = false, fps = false;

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

// The live run and the settings it draws with, as `lumetra run` makes them
// from its options (finishRunOptions has been called on options); false with
// the message when they do not make a run.
bool prepareLiveRun(const RunOptions& options, const LiveOptions& live, LiveRun& run, SaverSettings& settings,
                    std::string& error);

// Whether the run is the saver on Wayland: --wayland, or no option of the
// X11 saver's with WAYLAND_DISPLAY set and DISPLAY not.
bool runsOnWayland(const LiveOptions& live);
// The same for a run on Wayland.
bool prepareWaylandRun(const RunOptions& options, const LiveOptions& live, WaylandRun& run, SaverSettings& settings,
                       std::string& error);

// Runs the saver live; a usage error has status 2.
int runCommand(const RunOptions& options, const LiveOptions& live);

} // namespace lumetra
