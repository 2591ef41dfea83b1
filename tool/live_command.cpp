#include "tool/live_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/time_seed.h"
#include "tool/tool_settings.h"
#include "hosts/wayland/wayland_saver.h"
#include "hosts/x11/live_saver.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
constexpr int usageError = 2;

// The add or remove lists of one option, each read as a list option is.
bool bitsOfLists(const char* option, const ChoiceGroup& group, const std::vector<std::string>& lists,
                 std::uint32_t& bits, std::string& error)
{
    bits = 0;
    for (const std::string& list : lists) {
        std::uint32_t listBits = 0;
        if (!readListOption(option, group, list, listBits, error))
            return false;
        bits |= listBits;
    }
    return true;
}

struct BitChanges {
    std::uint32_t addShapes = 0, removeShapes = 0;
    std::uint32_t addRotations = 0, removeRotations = 0;
    std::uint32_t addZoom = 0, removeZoom = 0;
};

bool finishBitChanges(const LiveOptions& live, BitChanges& changes, std::string& error)
{
    return bitsOfLists("--add-shapes", shapeChoices, live.addShapes, changes.addShapes, error) &&
           bitsOfLists("--remove-shapes", shapeChoices, live.removeShapes, changes.removeShapes, error) &&
           bitsOfLists("--add-rotations", rotationChoices, live.addRotations, changes.addRotations, error) &&
           bitsOfLists("--remove-rotations", rotationChoices, live.removeRotations, changes.removeRotations, error) &&
           bitsOfLists("--add-zoom", zoomChoices, live.addZoom, changes.addZoom, error) &&
           bitsOfLists("--remove-zoom", zoomChoices, live.removeZoom, changes.removeZoom, error);
}

void applyBitChanges(const BitChanges& c, SaverSettings& settings)
{
    settings.objectShape = (settings.objectShape | c.addShapes) & ~c.removeShapes;
    settings.objectRotation = (settings.objectRotation | c.addRotations) & ~c.removeRotations;
    settings.zoomOption = (settings.zoomOption | c.addZoom) & ~c.removeZoom;
}

// An X geometry, WxH+X+Y: the size, the place, or both; an offset after '-'
// counts from the right or bottom edge.
bool readGeometry(const std::string& text, LiveRun& run, std::string& error)
{
    error = "--geometry " + text + ": expected WIDTHxHEIGHT+X+Y, WIDTHxHEIGHT or +X+Y";
    std::size_t at = 0;
    auto number = [&](int& value) {
        const std::size_t from = at;
        long read = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && read <= 100000)
            read = read * 10 + (text[at++] - '0');
        value = static_cast<int>(read);
        return at > from && read <= 100000;
    };
    bool sized = false;
    if (at < text.size() && text[at] != '+' && text[at] != '-') {
        int width = 0, height = 0;
        if (!number(width) || at >= text.size() || (text[at] != 'x' && text[at] != 'X'))
            return false;
        ++at;
        if (!number(height) || width < 1 || height < 1)
            return false;
        run.width = width;
        run.height = height;
        sized = true;
    }
    if (at < text.size()) {
        bool* fromEdge[2] = {&run.fromRight, &run.fromBottom};
        int* offset[2] = {&run.x, &run.y};
        for (int i = 0; i < 2; ++i) {
            if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
                return false;
            *fromEdge[i] = text[at++] == '-';
            if (!number(*offset[i]))
                return false;
        }
        run.positioned = true;
    }
    if (at != text.size() || (!sized && !run.positioned))
        return false;
    error.clear();
    return true;
}

// -visual as XScreenSaver's savers take it: the default visual or the best
// TrueColor one are what lumetra takes anyway; any other is said and the
// saver runs on TrueColor all the same.
void noteVisual(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != "default" && lower != "best" && lower != "truecolor")
        std::fprintf(stderr, "lumetra: -visual %s: lumetra draws only on TrueColor; it takes the screen's\n",
                     name.c_str());
}

bool finishLiveRun(const RunOptions& options, const LiveOptions& live, LiveRun& run, std::string& error)
{
    // A given window wins over -root: XScreenSaver's settings program starts
    // a preview by adding --window-id to the programs line, "lumetra -root".
    run.mode = live.fullScreen        ? LiveMode::FullScreen
               : live.windowIdGiven   ? LiveMode::WindowId
               : live.root            ? LiveMode::Root
                                      : LiveMode::Window;
    if (run.mode == LiveMode::WindowId && !parseWindowId(live.windowIdText, run.windowId)) {
        error = "--window-id " + live.windowIdText + ": expected a window id, decimal or hexadecimal after 0x";
        return false;
    }
    if (options.sizeText && run.mode != LiveMode::Window) {
        error = "--size " + *options.sizeText + ": only a window of lumetra's own (--window) takes a size";
        return false;
    }
    run.width = options.width;
    run.height = options.height;
    // A saver's -geometry is for its own window; XScreenSaver's savers leave
    // it unused in the window they are given (and full screen), and so does lumetra.
    if (live.geometryText && !readGeometry(*live.geometryText, run, error))
        return false;
    if (run.mode != LiveMode::Window) {
        run.positioned = false;
        run.width = options.width;
        run.height = options.height;
    }
    run.displayName = live.displayName;
    run.shmAllowed = !live.noShm;
    run.mono = live.mono;
    run.synchronous = live.sync;
    run.showFrameRate = live.fps;
    return true;
}

// -delay N: the pause between images in microseconds, as XScreenSaver's own
// savers take it, is the period in whole milliseconds, 1 to 1000.
bool readDelay(const std::string& text, std::uint32_t& periodMs, std::string& error)
{
    std::uint64_t microseconds = 0;
    bool digits = !text.empty();
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        if (digits && microseconds <= 100000000)
            microseconds = microseconds * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!digits) {
        error = "--delay " + text + ": expected microseconds between images, a whole number from 0";
        return false;
    }
    periodMs = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(microseconds / 1000, 1, 1000));
    return true;
}
} // namespace

CLI::App* addRunCommand(CLI::App& app, RunOptions& options, LiveOptions& live)
{
    CLI::App* run = app.add_subcommand("run", "Run the saver on the X display or on Wayland (what lumetra does with no command)");
    app.footer("With no command, lumetra runs the saver live: in a window of its own (--window), full screen\n"
               "(--fullscreen), in the window XScreenSaver names or the root window (-root), or in another\n"
               "program's window (-window-id ID); or on Wayland, full screen on every output (--wayland, the\n"
               "default when WAYLAND_DISPLAY is set and DISPLAY is not). 'lumetra run --help' lists its options.");
    auto* window = run->add_flag("--window", live.window, "In a resizable window of its own (the default); q or Escape ends it");
    auto* fullScreen = run->add_flag("--fullscreen", live.fullScreen,
                                     "Over the whole screen; a key, a button or a move of the pointer ends it");
    auto* root = run->add_flag("--root", live.root,
                               "In the window named by XSCREENSAVER_WINDOW, else the root window (also -root)");
    auto* windowId = run->add_option("--window-id", live.windowIdText,
                                     "In this window, decimal or 0x hexadecimal (also -window-id)")
                         ->type_name("ID")
                         ->each([&live](const std::string&) { live.windowIdGiven = true; });
    window->excludes(fullScreen, root, windowId);
    fullScreen->excludes(root, windowId);
    addRunOptions(*run, options, false);

    auto addList = [run](const char* name, std::vector<std::string>& lists, const char* help) {
        run->add_option(name, lists, help)->type_name("LIST")->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    addList("--add-shapes", live.addShapes, "Shapes to allow besides the settings' ones");
    addList("--remove-shapes", live.removeShapes, "Shapes to leave out of the settings' ones");
    addList("--add-rotations", live.addRotations, "Rotations to allow besides the settings' ones");
    addList("--remove-rotations", live.removeRotations, "Rotations to leave out of the settings' ones");
    addList("--add-zoom", live.addZoom, "Zoom options to allow besides the settings' ones");
    addList("--remove-zoom", live.removeZoom, "Zoom options to leave out of the settings' ones");

    run->add_flag("--no-shm", live.noShm,
                  "Send every picture through the X connection, not shared memory (a remote display, say)");
    run->add_flag("--fastest", live.fastest,
                  "1000 images per second, whatever --images-per-sec says (XScreenSaver's box for the top rate)");

    // What every saver of XScreenSaver takes, each also with one dash.
    run->add_option("--display", live.displayName, "The X display to draw on, instead of $DISPLAY's")->type_name("NAME");
    run->add_option("--geometry", live.geometryText,
                    "Its own window's size and place, as WIDTHxHEIGHT+X+Y (or either part); unused in a given window")
        ->type_name("GEOMETRY")
        ->excludes(run->get_option("--size"));
    run->add_option("--visual", live.visualText,
                    "Taken for XScreenSaver: lumetra draws on a TrueColor visual whatever is named (default, best)")
        ->type_name("VISUAL");
    run->add_flag("--install", live.install, "Taken for XScreenSaver: a TrueColor visual needs no colormap of its own");
    run->add_flag("--mono", live.mono, "Draw every colour as white, on black");
    run->add_flag("--sync", live.sync, "Synchronous X: each request waits for the server (for debugging)");
    run->add_flag("--fps", live.fps, "Show the images per second and the saver's CPU share in the top-left corner");
    run->add_option("--delay", live.delayText,
                    "The pause between images in microseconds, as XScreenSaver's savers take it: the period in whole "
                    "milliseconds (1 to 1000), over --images-per-sec")
        ->type_name("MICROSECONDS");

    run->add_flag("--wayland", live.wayland,
                  "On the Wayland compositor, full screen on every output; a key, a button, the wheel or a "
                  "move of the pointer ends it (the default with WAYLAND_DISPLAY set and DISPLAY not; none of "
                  "the X11 saver's window options goes with it)");
    run->add_flag("--keep-awake", live.keepAwake,
                  "On Wayland: ask the compositor not to blank or lock the outputs while the saver runs");
    return run;
}

std::vector<std::string> saverArguments(CLI::App& app, CLI::App& run, int argc, char** argv)
{
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
    const bool namesCommand =
        !words.empty() && (words[0] == "--help" || words[0] == "-h" || words[0] == "--version" ||
                           !app.get_subcommands([&](const CLI::App* command) {
                                   return command->get_name() == words[0];
                               }).empty());
    if (!namesCommand)
        words.insert(words.begin(), run.get_name());
    if (words[0] != run.get_name())
        return words;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string& word = words[i];
        if (word == "--")
            break;
        // -window-id 0x2a, -root: a long option with one dash, as XScreenSaver writes them.
        if (word.size() > 2 && word[0] == '-' && word[1] != '-') {
            const std::string name = "-" + word.substr(0, word.find('='));
            if (run.get_option_no_throw(name) != nullptr)
                word.insert(0, "-");
        }
    }
    return words;
}

namespace {
// "--name=" is an empty value, which is refused, rather than letting the
// option take the next word; "--flag=value" is refused too, since a flag is
// on by being there ("--defaults=false" is no --defaults).
void readEqualsForms(CLI::App& app, std::vector<std::string>& words)
{
    if (words.empty())
        return;
    const std::vector<CLI::App*> named =
        app.get_subcommands([&](const CLI::App* command) { return command->get_name() == words[0]; });
    if (named.empty())
        return;
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i) {
        const std::string word = words[i];
        const std::size_t equals = word.find('=');
        if (word.rfind("--", 0) != 0 || equals == std::string::npos)
            continue;
        const std::string name = word.substr(0, equals);
        const CLI::Option* option = named.front()->get_option_no_throw(name);
        if (!option)
            continue;
        if (option->get_expected_min() == 0)
            throw CLI::ArgumentMismatch(word + ": " + name + " takes no value; leave it out to turn it off");
        if (equals + 1 == word.size())
            throw CLI::ArgumentMismatch(word + ": the value after = is empty");
    }
}
} // namespace

void parseCommandLine(CLI::App& app, CLI::App& run, int argc, char** argv)
{
    std::vector<std::string> words = saverArguments(app, run, argc, argv);
    readEqualsForms(app, words);
    std::reverse(words.begin(), words.end()); // CLI11 takes the words last first
    app.parse(words);
}

namespace {
// A live saver's settings: those loaded as `source` says (the settings file,
// or the initial values), the options over them, the add and remove lists,
// then the rate that --fastest or -delay asks for.
SaverSettings liveSettings(const RunOptions& source, const RunOptions& options, const LiveOptions& live,
                           const BitChanges& changes, std::uint32_t delayPeriodMs)
{
    std::string path;
    SaverSettings settings = loadToolSettings(source, path);
    applySettingsOptions(options, settings);
    applyBitChanges(changes, settings);
    if (live.fastest)
        settings.stepInterval = stepIntervalFromImagesPerSec(1000);
    if (delayPeriodMs != 0)
        settings.stepInterval = delayPeriodMs;
    return settings;
}
} // namespace

bool prepareLiveRun(const RunOptions& options, const LiveOptions& live, LiveRun& run, SaverSettings& settings,
                    std::string& error)
{
    if (live.keepAwake) {
        error = "--keep-awake is for the saver on Wayland (--wayland)";
        return false;
    }
    BitChanges changes;
    std::uint32_t delayPeriodMs = 0;
    if (!finishLiveRun(options, live, run, error) || !finishBitChanges(live, changes, error) ||
        (live.delayText && !readDelay(*live.delayText, delayPeriodMs, error)))
        return false;
    if (live.visualText)
        noteVisual(*live.visualText);

    // The settings as render and trace take them: the settings file, then
    // the options over them, then the toggles of XScreenSaver's settings.
    // Started by XScreenSaver, the command line is the whole of the settings,
    // as its settings program's dialog shows them: the initial values (the
    // description's defaults), then the options; no settings file unless
    // --settings names one.
    const char* xscreensaverWindow = std::getenv("XSCREENSAVER_WINDOW");
    const bool startedByXScreenSaver = run.mode == LiveMode::Root || run.mode == LiveMode::WindowId ||
                                       (xscreensaverWindow && *xscreensaverWindow);
    RunOptions source = options;
    if (startedByXScreenSaver && !source.settingsFile)
        source.defaults = true;
    settings = liveSettings(source, options, live, changes, delayPeriodMs);

    if (options.seed) {
        run.seed = *options.seed;
    } else {
        // The saver seeds itself with the calendar time in seconds; said on
        // stderr so that a figure can be made again, except under XScreenSaver,
        // which may show a saver's stderr on the screen.
        run.seed = timeSeed();
        run.mixWindowIntoSeed = true;
        run.announceSeed = run.mode == LiveMode::Window || run.mode == LiveMode::FullScreen;
    }
    return true;
}

namespace {
// The first option given that only the X11 saver takes, or null.
const char* x11OnlyOption(const LiveOptions& live)
{
    return live.window         ? "--window"
           : live.fullScreen   ? "--fullscreen"
           : live.root         ? "--root"
           : live.windowIdGiven ? "--window-id"
           : live.noShm        ? "--no-shm"
           : !live.displayName.empty() ? "--display"
           : live.geometryText ? "--geometry"
           : live.visualText   ? "--visual"
           : live.install      ? "--install"
           : live.mono         ? "--mono"
           : live.sync         ? "--sync"
           : live.fps          ? "--fps"
                               : nullptr;
}
} // namespace

bool runsOnWayland(const LiveOptions& live)
{
    if (live.wayland)
        return true;
    if (x11OnlyOption(live))
        return false;
    // Under XWayland both are set: the X11 saver, as before (--wayland chooses).
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    return wayland && *wayland && !(x11 && *x11);
}

bool prepareWaylandRun(const RunOptions& options, const LiveOptions& live, WaylandRun& run, SaverSettings& settings,
                       std::string& error)
{
    if (const char* option = x11OnlyOption(live)) {
        error = std::string(option) + " is for the X11 saver, not --wayland";
        return false;
    }
    if (options.sizeText) {
        error = "--size is for a window of its own; on Wayland each output gives its size";
        return false;
    }
    BitChanges changes;
    std::uint32_t delayPeriodMs = 0;
    if (!finishBitChanges(live, changes, error) || (live.delayText && !readDelay(*live.delayText, delayPeriodMs, error)))
        return false;
    // The settings of a saver started by hand: the settings file, then the
    // options over them, then the add and remove lists.
    settings = liveSettings(options, options, live, changes, delayPeriodMs);
    run.keepAwake = live.keepAwake;
    if (options.seed) {
        run.seed = *options.seed;
    } else {
        run.seed = timeSeed();
        run.announceSeed = true;
    }
    return true;
}

int runCommand(const RunOptions& options, const LiveOptions& live)
{
    SaverSettings settings;
    std::string error;
    if (runsOnWayland(live)) {
        WaylandRun run;
        if (!prepareWaylandRun(options, live, run, settings, error)) {
            std::fprintf(stderr, "lumetra: %s\n", error.c_str());
            return usageError;
        }
        return runWaylandSaver(run, settings);
    }
    LiveRun run;
    if (!prepareLiveRun(options, live, run, settings, error)) {
        std::fprintf(stderr, "lumetra: %s\n", error.c_str());
        return usageError;
    }
    return runLiveSaver(run, settings);
}

} // namespace lumetra
