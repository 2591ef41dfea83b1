// The live saver as a user meets it, on a virtual X server: what the window
// shows, the window it draws in, what ends it, what it refuses, and how little
// of the frame it sends.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>


#include "engine/saver_engine.h"
#include "hosts/virtual_clock/virtual_clock_host.h"
#include "surface/software_surface.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"
#include "x11_session.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

constexpr double exitWait = 20;   // a guard against a hang, not a measure of speed

std::string hex(unsigned long id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

class LiveSaverTest : public ::testing::Test {
protected:
    // The virtual server's screen: large enough for a 1920 x 1080 window.
    virtual std::vector<std::string> serverArgs() const { return {"-screen", "0", "1920x1080x24"}; }
    // What the server is started through, before Xvfb's own name.
    virtual std::vector<std::string> serverLauncher() const { return {}; }

    void SetUp() override
    {
        if (system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        dir = fs::temp_directory_path() /
              ("lumetra-x11-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string error;
        ASSERT_TRUE(server.start(serverArgs(), error, serverLauncher())) << error;
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
    }

    void TearDown() override
    {
        for (Child& child : children)
            killChild(child);
        if (display)
            XCloseDisplay(display);
        server.stop();
        if (!HasFailure())
            fs::remove_all(dir);
    }

    // Runs lumetra with these arguments; every run takes the initial settings.
    // A run that asks for a tick limit, a screenshot or an event log runs as
    // the live saver's probe, which takes those besides the tool's own words.
    Child& start(std::vector<std::string> args, const ChildOptions& options = {})
    {
        const bool probed = std::any_of(args.begin(), args.end(), [](const std::string& word) {
            return word == "--exit-after-ticks" || word == "--screenshot" || word == "--event-log";
        });
        args.insert(args.begin(), probed ? LUMETRA_LIVE_PROBE : LUMETRA_TOOL);
        children.push_back(spawn(args, server.name(), dir, "run" + std::to_string(children.size()), options));
        return children.back();
    }

    void xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"xdotool"};
        words.insert(words.end(), args.begin(), args.end());
        Child child = spawn(words, server.name(), dir, "xdotool");
        ASSERT_TRUE(waitForExit(child, exitWait));
        ASSERT_EQ(child.status, 0) << fileText(child.err);
    }

    // Ends with status 0 within the guard time.
    void expectCleanEnd(Child& child, const char* what)
    {
        ASSERT_TRUE(waitForExit(child, exitWait)) << what << ": still running";
        EXPECT_EQ(child.status, 0) << what << ": " << fileText(child.err);
    }

    std::string waitForLog(const fs::path& log, const std::string& prefix, double seconds = exitWait)
    {
        return waitForLine(log, [&](const std::string& line) { return startsWith(line, prefix); }, seconds);
    }

    // What `lumetra render` writes for these arguments.
    Picture render(const std::vector<std::string>& args, const std::string& name)
    {
        std::vector<std::string> words{LUMETRA_TOOL, "render", "--defaults", "--out", (dir / name).string()};
        words.insert(words.end(), args.begin(), args.end());
        Child child = spawn(words, server.name(), dir, name);
        EXPECT_TRUE(waitForExit(child, exitWait));
        EXPECT_EQ(child.status, 0) << fileText(child.err);
        return readPng(dir / name);
    }

    Window makeWindow(int x, int y, int width, int height, unsigned long background)
    {
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, background);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    fs::path dir;
    XvfbServer server;
    Display* display = nullptr;
    std::vector<Child> children;
};

// A 16-bit screen; its 32-bit visuals come with the Composite extension.
class SixteenBitServerTest : public LiveSaverTest {
protected:
    std::vector<std::string> serverArgs() const override { return {"-screen", "0", "640x480x16"}; }
};

// A server whose shared-memory segments may be no larger than a mebibyte (a
// kernel limit of its own IPC namespace, which the saver's runs join): a
// window of 300 x 200 gets one, one of 700 x 500 does not. Run as root, as CI is.
constexpr long smallSegmentLimit = 1 << 20;

class SmallSegmentServerTest : public LiveSaverTest {
protected:
    std::vector<std::string> serverLauncher() const override
    {
        return {"unshare", "--ipc", "sh", "-c",
                "echo " + std::to_string(smallSegmentLimit) + " > /proc/sys/kernel/shmmax && exec \"$0\" \"$@\""};
    }
    void SetUp() override
    {
        if (system("unshare --ipc sh -c 'echo 1 > /proc/sys/kernel/shmmax' 2>/dev/null") != 0 ||
            system("command -v nsenter >/dev/null") != 0)
            GTEST_SKIP() << "an IPC namespace of its own is needed (root, unshare and nsenter)";
        LiveSaverTest::SetUp();
    }
    // The probe with these arguments, in the server's IPC namespace.
    Child& startBesideServer(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"nsenter", "--ipc=/proc/" + std::to_string(server.pid()) + "/ns/ipc", "--",
                                       LUMETRA_LIVE_PROBE};
        words.insert(words.end(), args.begin(), args.end());
        children.push_back(spawn(words, server.name(), dir, "run" + std::to_string(children.size())));
        return children.back();
    }
};

struct SizeChange {
    unsigned long afterTicks;
    int width, height;
};

// What a window shows after these ticks of the default settings at 100 images
// a second and these changes of size, drawn without a window: the ticks
// before each change, the size message and the clear of the whole window, the
// ticks after.
Picture replayed(std::uint32_t seed, int width, int height, const std::vector<SizeChange>& changes,
                 unsigned long ticks)
{
    SaverSettings settings;
    settings.stepInterval = 10;
    SoftwareSurface surface(width, height);
    VirtualClockHost host(settings);
    startVirtualRun(host, surface, width, height, seed);
    unsigned long tick = 0;
    for (const SizeChange& change : changes) {
        for (; tick < change.afterTicks; ++tick)
            runVirtualTick(host, surface);
        surface.resize(change.width, change.height);
        resizeSaverWindow(host.engine, host, surface, change.width, change.height);
    }
    for (; tick < ticks; ++tick)
        runVirtualTick(host, surface);
    Picture picture{surface.width(), surface.height(),
                    std::vector<std::uint32_t>(static_cast<std::size_t>(surface.width()) * surface.height())};
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const ColourRef colour = surface.pixelAt(x, y);
            picture.pixels[static_cast<std::size_t>(y) * surface.width() + x] =
                (redOf(colour) << 16) | (greenOf(colour) << 8) | blueOf(colour);
        }
    return picture;
}
} // namespace

TEST_F(LiveSaverTest, WindowShowsTheFrameThatRenderWritesForTheSameSeedSizeAndTicks)
{
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        std::string size;
        std::string ticks;
        bool shm;
        std::vector<std::string> renderSettings; // when render says it otherwise
    };
    const Case cases[] = {
        {"outlines, shared memory", {"--seed", "5", "--images-per-sec", "500"}, "400x300", "200", true, {}},
        {"outlines, XPutImage", {"--seed", "5", "--images-per-sec", "500"}, "400x300", "200", false, {}},
        {"past a cycle end with its delay and clear",
         {"--seed", "77", "--images-per-sec", "1000", "--shapes", "star6,square", "--rotations", "all", "--zoom", "all"},
         "333x222", "450", true, {}},
        {"connected path", {"--seed", "3", "--object-size", "0", "--connect-dots", "--images-per-sec", "500"},
         "320x240", "300", true, {}},
        {"XScreenSaver's toggles over the settings",
         {"--seed", "9", "--images-per-sec", "1000", "--add-shapes", "star4", "--remove-shapes", "circle",
          "--add-rotations", "clockwise", "--add-zoom", "low,1-phase", "--add-zoom", "start-small"},
         "300x300", "300", true,
         {"--seed", "9", "--shapes", "star4", "--rotations", "none,clockwise", "--zoom", "low,1-phase,start-small"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = (dir / (std::string("shot-") + c.ticks + (c.shm ? "s" : "p") + ".png")).string();
        const fs::path log = dir / "log";
        std::vector<std::string> args{"run",   "--window",          "--defaults", "--size",     c.size,
                                      "--exit-after-ticks", c.ticks, "--screenshot", shot, "--event-log", log.string()};
        if (!c.shm)
            args.push_back("--no-shm");
        args.insert(args.end(), c.settings.begin(), c.settings.end());
        Child& run = start(args);
        expectCleanEnd(run, "the run");
        const std::string ready = waitForLog(log, "ready", 0);
        EXPECT_NE(ready.find(c.shm ? " shm" : " plain"), std::string::npos) << ready;

        std::vector<std::string> renderArgs{"--size", c.size, "--ticks", c.ticks};
        const std::vector<std::string>& renderSettings = c.renderSettings.empty() ? c.settings : c.renderSettings;
        renderArgs.insert(renderArgs.end(), renderSettings.begin(), renderSettings.end());
        const Picture expected = render(renderArgs, "render.png");
        const Picture shown = readPng(shot);
        ASSERT_GT(shown.width, 0);
        EXPECT_EQ(differingPixels(shown, expected), 0);
    }
}

// The options that every saver of XScreenSaver takes, as they take them.
TEST_F(LiveSaverTest, TakesTheOptionsOfXScreenSaversSavers)
{
    // -delay is the period in whole milliseconds, 1 to 1000; --fastest is 1000 a second.
    struct Rate {
        std::vector<std::string> args;
        const char* imagesPerSec;
    };
    for (const Rate& r : {Rate{{"-delay", "20000"}, "ImagesPerSec=50"}, Rate{{"-delay", "0"}, "ImagesPerSec=1000"},
                          Rate{{"-delay", "5000000"}, "ImagesPerSec=1"}, Rate{{"-delay", "2999"}, "ImagesPerSec=500"},
                          Rate{{"--images-per-sec", "7", "--fastest"}, "ImagesPerSec=1000"}}) {
        SCOPED_TRACE(r.args[0] + " " + r.args[1]);
        const fs::path log = dir / "log";
        fs::remove(log);
        std::vector<std::string> args{"-root", "--defaults", "--exit-after-ticks", "0", "--event-log", log.string()};
        args.insert(args.end(), r.args.begin(), r.args.end());
        expectCleanEnd(start(args), "the run");
        const std::string settings = waitForLog(log, "settings", 0);
        EXPECT_NE(settings.find(std::string(" ") + r.imagesPerSec + " "), std::string::npos) << settings;
    }

    // -geometry places and sizes the own window; -display names the display.
    {
        const fs::path log = dir / "log";
        fs::remove(log);
        ChildOptions noDisplay;
        noDisplay.unsetEnvironment = {"DISPLAY"};
        Child& run = start({"--window", "--defaults", "-geometry", "300x200+40+30", "-display", server.name(),
                            "--event-log", log.string()},
                           noDisplay);
        const std::string ready = waitForLog(log, "ready");
        ASSERT_NE(ready.find(" 300x200 "), std::string::npos) << ready << fileText(run.err);
        const Window window = std::stoul(ready.substr(6), nullptr, 16);
        int x = -1, y = -1;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 30);
        // The press alone: the window is gone before a release could reach it.
        xdotool({"keydown", "--window", hex(window), "q"});
        expectCleanEnd(run, "q");
    }

    // -mono: the frame that render writes, every colour drawn as white.
    {
        const std::string shot = (dir / "mono.png").string();
        Child& run = start({"--window", "--defaults", "--size", "320x240", "--seed", "4", "--images-per-sec", "1000",
                            "-mono", "--exit-after-ticks", "150", "--screenshot", shot});
        expectCleanEnd(run, "the run");
        Picture expected = render({"--size", "320x240", "--seed", "4", "--ticks", "150"}, "render.png");
        for (std::uint32_t& pixel : expected.pixels)
            pixel = pixel == 0 ? 0 : 0xFFFFFF;
        EXPECT_EQ(differingPixels(readPng(shot), expected), 0);
    }

    // What no saver takes is still refused.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"-root", "-bogus"}, {"-root", "-geometry", "3x"}, {"-root", "-delay", "soon"},
          {"--window", "--size", "300x200", "-geometry", "300x200"}}) {
        SCOPED_TRACE(bad.back());
        Child& run = start(bad);
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.status, 2) << fileText(run.err);
    }
}

TEST_F(LiveSaverTest, DrawsOnlyInTheWindowItIsGiven)
{
    struct Case {
        const char* name;
        std::vector<std::string> mode; // {} for XSCREENSAVER_WINDOW with -root
        bool decimal;
    };
    const Case cases[] = {
        {"--window-id in hexadecimal", {"run", "--window-id"}, false},
        {"-window-id in decimal, no subcommand", {"-window-id"}, true},
        {"-root with XSCREENSAVER_WINDOW", {}, false},
        // The preview, as XScreenSaver's settings program adds it to the programs line.
        {"-root --window-id, the window id winning", {"-root", "--window-id"}, false},
        {"--window-id before -root", {"-window-id", "HERE", "-root"}, false},
    };
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Window given = makeWindow(40, 30, 240, 180, white);
        const Window neighbour = makeWindow(300, 30, 240, 180, white);
        const Picture rootBefore = readWindow(display, DefaultRootWindow(display), 0, 0, 600, 260);

        std::vector<std::string> args = c.mode;
        ChildOptions options;
        if (args.empty()) {
            args = {"-root"};
            options.setEnvironment = {"XSCREENSAVER_WINDOW=" + hex(given)};
        } else {
            const std::string id = c.decimal ? std::to_string(given) : hex(given);
            const auto here = std::find(args.begin(), args.end(), "HERE");
            if (here != args.end())
                *here = id;
            else
                args.push_back(id);
        }
        const std::vector<std::string> settings{"--seed", "21", "--images-per-sec", "500"};
        args.insert(args.end(), {"--defaults", "--exit-after-ticks", "150"});
        args.insert(args.end(), settings.begin(), settings.end());
        Child& run = start(args, options);
        expectCleanEnd(run, "the run");

        std::vector<std::string> renderArgs{"--size", "240x180", "--ticks", "150"};
        renderArgs.insert(renderArgs.end(), settings.begin(), settings.end());
        EXPECT_EQ(differingPixels(readWindow(display, given, 0, 0, 240, 180), render(renderArgs, "render.png")), 0);

        const Picture untouched = readWindow(display, neighbour, 0, 0, 240, 180);
        EXPECT_EQ(differingPixels(untouched, Picture{240, 180, std::vector<std::uint32_t>(240 * 180, 0xFFFFFF)}), 0);
        // Around the two windows the screen is as it was.
        Picture rootAfter = readWindow(display, DefaultRootWindow(display), 0, 0, 600, 260);
        long changedOutside = 0;
        for (int y = 0; y < 260; ++y)
            for (int x = 0; x < 600; ++x) {
                const bool inGiven = x >= 40 && x < 280 && y >= 30 && y < 210;
                const bool inNeighbour = x >= 300 && x < 540 && y >= 30 && y < 210;
                if (!inGiven && !inNeighbour)
                    changedOutside += rootAfter.at(x, y) != rootBefore.at(x, y);
            }
        EXPECT_EQ(changedOutside, 0);
        XDestroyWindow(display, given);
        XDestroyWindow(display, neighbour);
        XSync(display, False);
    }
}

TEST_F(LiveSaverTest, PreviewEndsWhenItsWindowGoes)
{
    const Window given = makeWindow(10, 10, 200, 150, 0);
    const fs::path log = dir / "log";
    Child& run = start({"-window-id", hex(given), "--defaults", "--images-per-sec", "1000", "--event-log", log.string()});
    ASSERT_FALSE(waitForLog(log, "tick 50").empty());
    XDestroyWindow(display, given);
    XSync(display, False);
    expectCleanEnd(run, "the run");
    EXPECT_TRUE(fileText(run.err).empty()) << fileText(run.err);
}

TEST_F(LiveSaverTest, FullScreenEndsOnInputButNotOnATremblingPointer)
{
    struct Case {
        const char* name;
        std::vector<std::string> input;
        const char* end; // the reason the log gives for the end
    };
    const Case inputs[] = {
        {"a key", {"key", "a"}, "end key"},
        {"a button", {"click", "1"}, "end button"},
        {"a 20-pixel move", {"mousemove_relative", "20", "0"}, "end pointer"},
    };
    for (bool holding : {false, true}) {
        for (const Case& c : inputs) {
            SCOPED_TRACE(std::string(c.name) + (holding ? ", during a 60-second completion delay" : ", while drawing"));
            xdotool({"mousemove", "600", "500"});
            const fs::path log = dir / "log";
            fs::remove(log);
            std::vector<std::string> args{"--fullscreen", "--defaults", "--event-log", log.string()};
            if (holding)
                args.insert(args.end(), {"--images-per-sec", "1000", "--end-delay", "60"});
            Child& run = start(args);
            const std::string ready = waitForLog(log, "ready");
            ASSERT_FALSE(ready.empty());
            EXPECT_NE(ready.find(" 1920x1080 "), std::string::npos) << "covers the screen: " << ready;
            if (holding) {
                ASSERT_FALSE(waitForLog(log, "hold").empty());
            }

            // The saver handles its events in order: had the trembling ended
            // it, the log would name the pointer, not the input after it.
            xdotool({"mousemove_relative", "1", "0"});
            xdotool({"mousemove_relative", "--", "-1", "-1"});
            xdotool(c.input);
            expectCleanEnd(run, c.name);
            EXPECT_FALSE(waitForLog(log, c.end, 0).empty()) << "a pointer that trembles by a pixel does not end it: "
                                                            << fileText(log);
        }
    }
}

// The pointer's jitter through the saver itself: a move of up to 4 pixels
// from where the pointer stood is ignored, a larger one ends the saver. A key
// pressed after the move tells the two apart without waiting: the saver
// handles its events in order, so the log's end names whichever came first.
TEST_F(LiveSaverTest, FullScreenIgnoresMovesOfUpToFourPixels)
{
    struct Case {
        int dx, dy;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{5, 0}, Case{6, 0},
                         Case{0, -1}, Case{0, -2}, Case{0, -3}, Case{0, -4}, Case{0, -5}, Case{0, -6},
                         Case{-4, 4}, Case{-5, 4}}) {
        const bool ends = std::max(std::abs(c.dx), std::abs(c.dy)) > 4;
        SCOPED_TRACE("a move of " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        xdotool({"mousemove", "600", "500"});
        const fs::path log = dir / "log";
        fs::remove(log);
        Child& run = start({"--fullscreen", "--defaults", "--event-log", log.string()});
        ASSERT_FALSE(waitForLog(log, "ready").empty());
        xdotool({"mousemove", std::to_string(600 + c.dx), std::to_string(500 + c.dy)});
        xdotool({"key", "a"});
        expectCleanEnd(run, "the move, then a key");
        EXPECT_FALSE(waitForLog(log, ends ? "end pointer" : "end key", 0).empty()) << fileText(log);
    }
}

TEST_F(LiveSaverTest, OwnWindowEndsOnQEscapeOrClose)
{
    const char* const ways[] = {"q", "Escape", "close"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        const fs::path log = dir / "log";
        fs::remove(log);
        Child& run = start({"--defaults", "--size", "300x200", "--event-log", log.string()});
        std::string ready = waitForLog(log, "ready");
        ASSERT_FALSE(ready.empty());
        const Window window = std::stoul(ready.substr(6), nullptr, 16);
        if (std::string(way) == "close") {
            // What a window manager sends for the close button.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XSync(display, False);
        } else {
            // The press alone: the window is gone before a release could reach it.
            xdotool({"keydown", "--window", hex(window), way});
        }
        expectCleanEnd(run, way);
    }
}

TEST_F(LiveSaverTest, ResizeMidCycleGivesTheSizeMessageAndAFullRedraw)
{
    const fs::path log = dir / "log";
    const fs::path shot = dir / "shot.png";
    Child& run = start({"--window", "--defaults", "--seed", "11", "--size", "400x300", "--images-per-sec", "100",
                        "--exit-after-ticks", "300", "--screenshot", shot.string(), "--event-log", log.string()});
    const std::string ready = waitForLog(log, "ready");
    ASSERT_FALSE(ready.empty());
    ASSERT_FALSE(waitForLog(log, "tick 100").empty());
    xdotool({"windowsize", hex(std::stoul(ready.substr(6), nullptr, 16)), "300", "220"});
    expectCleanEnd(run, "the run");

    unsigned long ticksBefore = 0;
    const std::string sized = waitForLog(log, "size 300 220 after ", 0);
    ASSERT_FALSE(sized.empty()) << fileText(log);
    ticksBefore = std::stoul(sized.substr(std::string("size 300 220 after ").size()));
    ASSERT_GT(ticksBefore, 99u);
    ASSERT_LT(ticksBefore, 300u);
    EXPECT_EQ(differingPixels(readPng(shot), replayed(11, 400, 300, {{ticksBefore, 300, 220}}, 300)), 0);
}

// The pixels go through the shared image, drawn straight into it at 24 bits,
// until a new size gets no shared memory: they go on through the socket, from
// memory of the saver's own, and back through a shared image at the next size
// that gets one. The window shows the same frame all along.
TEST_F(SmallSegmentServerTest, ResizeWithoutSharedMemoryGoesOnThroughTheSocket)
{
    const fs::path log = dir / "log";
    const fs::path shot = dir / "shot.png";
    Child& run = startBesideServer({"--window", "--defaults", "--seed", "12", "--size", "300x200", "--images-per-sec",
                                    "100", "--exit-after-ticks", "360", "--screenshot", shot.string(), "--event-log",
                                    log.string()});
    const std::string ready = waitForLog(log, "ready");
    ASSERT_FALSE(ready.empty()) << fileText(run.err);
    EXPECT_NE(ready.find(" shm direct"), std::string::npos) << ready;
    const std::string window = hex(std::stoul(ready.substr(6), nullptr, 16));
    struct Step {
        int width, height;
        const char* kind; // how the pixels go at that size
    };
    const Step steps[] = {{700, 500, "plain copy"}, {320, 240, "shm direct"}};
    std::vector<SizeChange> changes;
    unsigned long waitFor = 80;
    for (const Step& step : steps) {
        ASSERT_FALSE(waitForLog(log, "tick " + std::to_string(waitFor)).empty()) << fileText(run.err);
        xdotool({"windowsize", window, std::to_string(step.width), std::to_string(step.height)});
        const std::string prefix = "size " + std::to_string(step.width) + " " + std::to_string(step.height) + " after ";
        const std::string sized = waitForLog(log, prefix);
        ASSERT_FALSE(sized.empty()) << fileText(log) << fileText(run.err);
        EXPECT_NE(sized.find(step.kind), std::string::npos) << sized;
        changes.push_back({std::stoul(sized.substr(prefix.size())), step.width, step.height});
        waitFor = changes.back().afterTicks + 80;
    }
    expectCleanEnd(run, "the run");
    ASSERT_LT(changes.back().afterTicks, 360u);
    EXPECT_EQ(differingPixels(readPng(shot), replayed(12, 300, 200, changes, 360)), 0);
}

// A window made larger than the memory allows: the saver goes on at the size
// it has (the figure in the top-left part of the window) and says so once,
// then takes the next size that fits. Without a limit the largest window the
// surface holds, 16384 x 16384, is simply drawn.
TEST_F(LiveSaverTest, ResizeBeyondTheMemoryKeepsTheOldSize)
{
    struct Case {
        const char* name;
        const char* addressLimitKiB; // empty: none
        bool refused;
    };
    std::vector<Case> cases{{"no limit", "", false}};
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers' shadow memory needs more address space than any such limit leaves.
    cases.push_back({"ulimit -v 200000", "200000", true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir / "log";
        fs::remove(log);
        std::string command = std::string(LUMETRA_LIVE_PROBE) +
                              " --window --defaults --seed 6 --size 300x200 --images-per-sec 1000 --event-log " +
                              log.string();
        if (*c.addressLimitKiB)
            command = std::string("ulimit -v ") + c.addressLimitKiB + " && exec " + command;
        children.push_back(spawn({"sh", "-c", command}, server.name(), dir, "oom"));
        Child& run = children.back();
        const std::string ready = waitForLog(log, "ready");
        ASSERT_FALSE(ready.empty()) << fileText(run.err);
        const Window window = std::stoul(ready.substr(6), nullptr, 16);
        XResizeWindow(display, window, 16384, 16384);
        XSync(display, False);
        if (c.refused) {
            const std::string refused = waitForLog(log, "size 16384 16384 refused: not enough memory");
            ASSERT_FALSE(refused.empty()) << fileText(log);
            // It draws on: ticks follow the refusal.
            ASSERT_FALSE(waitForLine(log, [&, seen = false](const std::string& line) mutable {
                             seen = seen || line == refused;
                             return seen && startsWith(line, "tick ");
                         }, exitWait).empty())
                << fileText(log) << fileText(run.err);
            EXPECT_NE(fileText(run.err).find("lumetra: not enough memory for a window of 16384x16384; drawing on at "
                                             "300x200"),
                      std::string::npos)
                << fileText(run.err);
        } else {
            ASSERT_FALSE(waitForLog(log, "size 16384 16384 after").empty()) << fileText(log) << fileText(run.err);
        }
        XResizeWindow(display, window, 250, 150);
        XSync(display, False);
        ASSERT_FALSE(waitForLog(log, "size 250 150 after").empty()) << fileText(log) << fileText(run.err);
        const std::size_t lines = linesOf(log).size();
        ASSERT_FALSE(waitForLine(log, [&](const std::string&) { return linesOf(log).size() > lines + 100; }, exitWait)
                         .empty())
            << "ticks go on";
        kill(run.pid, SIGTERM);
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status << ": " << fileText(run.err);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // A first size beyond the memory ends the start with a message.
    children.push_back(spawn({"sh", "-c", std::string("ulimit -v 200000 && exec ") + LUMETRA_TOOL +
                                              " --window --defaults --seed 1 --size 8192x8192"},
                             server.name(), dir, "first"));
    Child& first = children.back();
    ASSERT_TRUE(waitForExit(first, exitWait));
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(fileText(first.err).find("lumetra: not enough memory"), std::string::npos) << fileText(first.err);
#endif
}

// The surface is drawn straight into the shared image only where the image's
// pixels are the surface's words with a top byte that the visual ignores; a
// 32-bit visual takes its alpha set opaque in a copy, and other depths and
// the socket take their converted copy as before.
TEST_F(LiveSaverTest, DrawsStraightIntoTheSharedImageOnlyWhereItsPixelsAreTheSurfaces)
{
    struct Case {
        const char* name;
        std::vector<std::string> screen;
        std::vector<std::string> mode;
        const char* kind;
    };
    const Case cases[] = {
        {"24 bits, own window", {"-screen", "0", "640x480x24"}, {"--window", "--size", "320x240"}, "shm direct"},
        {"24 bits, root window", {"-screen", "0", "640x480x24"}, {"-root"}, "shm direct"},
        {"24 bits, --no-shm", {"-screen", "0", "640x480x24"}, {"-root", "--no-shm"}, "plain copy"},
        // Composite's 32-bit visual, which an own window takes over 16 bits.
        {"a 32-bit visual's alpha", {"-screen", "0", "640x480x16"}, {"--window", "--size", "320x240"}, "shm copy"},
        {"16 bits, own window", {"-screen", "0", "640x480x16", "-extension", "Composite"},
         {"--window", "--size", "320x240"}, "shm copy"},
        {"16 bits, root window", {"-screen", "0", "640x480x16"}, {"-root"}, "shm copy"},
        {"30 bits, root window", {"-screen", "0", "640x480x30"}, {"-root"}, "shm copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbServer screen;
        std::string error;
        ASSERT_TRUE(screen.start(c.screen, error)) << error;
        const fs::path log = dir / "log";
        std::vector<std::string> args{LUMETRA_LIVE_PROBE, "run"};
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        args.insert(args.end(), {"--defaults", "--exit-after-ticks", "20", "--event-log", log.string()});
        children.push_back(spawn(args, screen.name(), dir, "kind"));
        expectCleanEnd(children.back(), "the run");
        const std::string ready = waitForLog(log, "ready", 0);
        EXPECT_NE(ready.find(std::string(" ") + c.kind), std::string::npos) << ready;
    }
}

TEST_F(LiveSaverTest, EachTickSendsOnlyItsDamagedRectangle)
{
    const fs::path log = dir / "log";
    Child& run = start({"--window", "--defaults", "--seed", "8", "--size", "1920x1080", "--images-per-sec", "1000",
                        "--shapes", "all", "--exit-after-ticks", "200", "--event-log", log.string()});
    expectCleanEnd(run, "the run");
    const std::vector<std::string> lines = linesOf(log);
    ASSERT_FALSE(lines.empty());
    long ticks = 0, puts = 0, wholeFrames = 0, largest = 0;
    bool shm = false;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "ready")
            shm = line.find(" shm") != std::string::npos;
        if (word == "tick")
            ++ticks;
        if (word != "put")
            continue;
        long left, top, right, bottom;
        words >> left >> top >> right >> bottom;
        const long area = (right - left) * (bottom - top);
        if (area == 1920L * 1080L)
            ++wholeFrames;
        else
            largest = std::max(largest, area);
        ++puts;
    }
    EXPECT_TRUE(shm) << "Xvfb offers MIT-SHM";
    EXPECT_EQ(ticks, 200);
    EXPECT_GT(puts, 50) << "the figure goes out as it is drawn";
    EXPECT_LE(wholeFrames, 2) << "only the first clear and the window's first exposure cover the frame";
    EXPECT_LT(largest, 1920L * 1080L / 8) << "a tick's rectangle is the object's, not the frame";
}

// Polls until holds() does, within the guard time; false if it never did.
template <typename Holds>
bool waitUntil(Holds holds, double seconds = exitWait)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sleepSeconds(0.02);
    }
    return true;
}

// The System V shared-memory segments on the machine that this process made.
int segmentsMadeBy(pid_t pid)
{
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line); // key shmid perms size cpid ...
    int made = 0;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        long key = 0, id = 0, perms = 0, size = 0, creator = 0;
        if (words >> key >> id >> perms >> size >> creator && creator == pid)
            ++made;
    }
    return made;
}

bool isRootChild(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    const bool found = std::find(children, children + count, window) != children + count;
    XFree(children);
    return found;
}

long rootEventMasks(Display* display)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return attributes.all_event_masks;
}

bool keyboardFree(Display* display)
{
    const int grabbed = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                      CurrentTime);
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return grabbed == GrabSuccess;
}

TEST_F(LiveSaverTest, SignalsEndItAfterClosingAndByTheSignal)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int signal;
    };
    const Case cases[] = {
        {"SIGTERM, own window", {"--window"}, SIGTERM},
        {"SIGINT, own window", {"--window"}, SIGINT},
        {"SIGHUP, full screen", {"--fullscreen"}, SIGHUP},
        {"SIGTERM, -root on the root window", {"-root"}, SIGTERM},
        {"SIGTERM during a long completion delay", {"--window", "--images-per-sec", "1000", "--end-delay", "60"}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir / "log";
        fs::remove(log);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--defaults", "--seed", "1", "--event-log", log.string()});
        const long rootMasksBefore = rootEventMasks(display);
        Child& run = start(args);
        const std::string ready = waitForLog(log, "ready ");
        ASSERT_FALSE(waitForLog(log, "tick 20").empty());
        EXPECT_NE(ready.find(" shm direct"), std::string::npos) << ready;
        const Window window = std::stoul(ready.substr(6), nullptr, 16);
        EXPECT_EQ(segmentsMadeBy(run.pid), 1);
        kill(run.pid, c.signal);
        // Closed first (the log says why it ended), then ended by the signal
        // itself, as XScreenSaver expects of a saver that it stops.
        ASSERT_TRUE(waitForExit(run, exitWait)) << c.name << ": still running";
        EXPECT_EQ(run.signal, c.signal) << "status " << run.status << ": " << fileText(run.err);
        EXPECT_FALSE(waitForLog(log, "end signal", 0).empty());
        EXPECT_TRUE(fileText(run.err).empty()) << fileText(run.err);
        // The server, which goes on, has let go of all it held for the saver:
        // its shared segment, its own window, its grab, its events on the root.
        EXPECT_TRUE(waitUntil([&] { return segmentsMadeBy(run.pid) == 0; })) << "the segment is left";
        if (window != DefaultRootWindow(display)) {
            EXPECT_TRUE(waitUntil([&] { return !isRootChild(display, window); })) << "the window is left";
        }
        EXPECT_TRUE(waitUntil([&] { return rootEventMasks(display) == rootMasksBefore; })) << "events still selected";
        EXPECT_TRUE(waitUntil([&] { return keyboardFree(display); })) << "the keyboard is still grabbed";
    }
}

// A server that no longer answers (stopped, or hung) cannot hold the saver:
// closing waits for it only briefly, and the process ends by the signal.
TEST_F(LiveSaverTest, SignalEndsItWithinASecondWhenTheServerIsStopped)
{
    for (const char* mode : {"-root", "--window"}) {
        SCOPED_TRACE(mode);
        const fs::path log = dir / "log";
        fs::remove(log);
        Child& run = start({mode, "--defaults", "--seed", "2", "--images-per-sec", "1000", "--event-log", log.string()});
        ASSERT_FALSE(waitForLog(log, "tick 20").empty());
        ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
        // The server has stopped (its state in /proc is T) before the signal goes.
        const fs::path serverStat = "/proc/" + std::to_string(server.pid()) + "/stat";
        ASSERT_FALSE(waitForLine(serverStat, [](const std::string& line) {
                         const std::size_t close = line.rfind(')');
                         return close != std::string::npos && line.compare(close, 3, ") T") == 0;
                     }, exitWait).empty());
        kill(run.pid, SIGTERM);
        const bool ended = waitForExit(run, 1.0);
        kill(server.pid(), SIGCONT);
        EXPECT_TRUE(ended) << "still running a second after SIGTERM";
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status << ": " << fileText(run.err);
    }
}

// The server going away, while the saver writes to it or while it waits,
// ends the saver with the message and status 1, whichever of its writes or
// reads finds the connection gone first.
TEST_F(LiveSaverTest, ServerGoingAwayEndsItWithStatusOne)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* logged; // what the log shows before the server goes
    };
    const Case cases[] = {
        {"-root at 1000 images a second, shared memory", {"-root", "--images-per-sec", "1000"}, "tick 200"},
        {"own window at 1000 images a second, through the socket", {"--window", "--images-per-sec", "1000", "--no-shm"},
         "tick 200"},
        {"own window during a 60-second completion delay", {"--window", "--images-per-sec", "1000", "--end-delay", "60"},
         "hold"},
    };
    // The test's own connection goes before the server does.
    XCloseDisplay(display);
    display = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (server.pid() < 0) {
            std::string error;
            ASSERT_TRUE(server.start(serverArgs(), error)) << error;
        }
        const fs::path log = dir / "log";
        fs::remove(log);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--defaults", "--seed", "4", "--event-log", log.string()});
        Child& run = start(args);
        ASSERT_FALSE(waitForLog(log, c.logged).empty()) << fileText(run.err);
        const std::string name = server.name();
        server.stop();
        ASSERT_TRUE(waitForExit(run, exitWait)) << "still running with its server gone";
        EXPECT_EQ(run.status, 1) << "signal " << run.signal << ": " << fileText(run.err);
        EXPECT_NE(fileText(run.err).find("lumetra: lost the connection to the X display " + name),
                  std::string::npos)
            << fileText(run.err);
    }
}

// A server that stops reading for a while fills the saver's socket: a
// tick's write then finds no room, or room for a part, and what is left
// waits for more. Once the server reads again the requests go on whole and
// in order: the window shows what `lumetra render` draws in as many ticks.
TEST_F(LiveSaverTest, WritesThatFindTheSocketFullGoOnOnceTheServerReads)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "tells libxcb's wait for room (poll) from the loop's own wait (ppoll) by x86-64's call numbers";
#else
    const std::string shot = (dir / "shot.png").string();
    const fs::path log = dir / "log";
    const std::vector<std::string> settings{"--seed", "8", "--images-per-sec", "1000", "--shapes", "star8",
                                            "--object-size", "50"};
    std::vector<std::string> args{"--window", "--defaults", "--size", "640x480", "--exit-after-ticks", "1500",
                                  "--screenshot", shot, "--event-log", log.string()};
    args.insert(args.end(), settings.begin(), settings.end());
    Child& run = start(args);
    ASSERT_FALSE(waitForLog(log, "tick 100").empty()) << fileText(run.err);
    ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
    // The saver waits in libxcb's poll (call 7; the loop's own wait is ppoll,
    // 271) for room to write the rest of a tick's requests.
    const fs::path call = "/proc/" + std::to_string(run.pid) + "/syscall";
    const std::string waiting =
        waitForLine(call, [](const std::string& line) { return startsWith(line, "7 "); }, exitWait);
    kill(server.pid(), SIGCONT);
    ASSERT_FALSE(waiting.empty()) << "the saver never waited for room to write";
    expectCleanEnd(run, "the run");
    std::vector<std::string> renderArgs{"--size", "640x480", "--ticks", "1500"};
    renderArgs.insert(renderArgs.end(), settings.begin(), settings.end());
    const Picture expected = render(renderArgs, "render.png");
    const Picture shown = readPng(shot);
    ASSERT_GT(shown.width, 0);
    EXPECT_EQ(differingPixels(shown, expected), 0);
    EXPECT_TRUE(fileText(run.err).empty()) << fileText(run.err);
#endif
}

// Replies are told apart by 16 bits of their request's number: past 65,536
// requests with no answered one among them (two a tick on a root window
// that gets no events), the round trip at the end would wait for ever for a
// reply filed under another number. 40,000 ticks at 1000 a second send some
// 80,000 requests; the run must still end once they are done.
TEST_F(LiveSaverTest, RoundTripsStillEndAfterTensOfThousandsOfUnansweredRequests)
{
    const fs::path log = dir / "log";
    Child& run = start({"-root", "--defaults", "--seed", "6", "--images-per-sec", "1000", "--end-delay", "0",
                        "--exit-after-ticks", "40000", "--event-log", log.string()});
    ASSERT_TRUE(waitForExit(run, 40 + 3 * exitWait)) << "still running: " << fileText(run.err);
    EXPECT_EQ(run.status, 0) << fileText(run.err);
    EXPECT_FALSE(waitForLog(log, "end tick limit", 0).empty());
}

TEST_F(LiveSaverTest, BadWindowOrDisplayIsRefusedWithStatusTwo)
{
    const Window inputOnly = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, InputOnly,
                                           CopyFromParent, 0, nullptr);
    XSync(display, False);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        ChildOptions options;
        std::string message;
    };
    const Case cases[] = {
        {"no such window", {"run", "--window-id", "0x1fffff0"}, {}, "lumetra: --window-id 0x1fffff0: no such window"},
        {"not a window id", {"-window-id", "0x"}, {}, "lumetra: --window-id 0x: expected a window id"},
        {"window id zero", {"-window-id", "0"}, {}, "lumetra: --window-id 0: expected a window id"},
        {"empty window id", {"-root", "-window-id", ""}, {}, "lumetra: --window-id : expected a window id"},
        {"input-only window", {"-window-id", hex(inputOnly)}, {}, "an input-only window cannot be drawn in"},
        {"XSCREENSAVER_WINDOW gone", {"-root"}, {{"XSCREENSAVER_WINDOW=0x1fffff0"}, {}},
         "lumetra: XSCREENSAVER_WINDOW 0x1fffff0: no such window"},
        {"XSCREENSAVER_WINDOW not a number", {"-root"}, {{"XSCREENSAVER_WINDOW=root"}, {}},
         "lumetra: XSCREENSAVER_WINDOW=root: not a window id"},
        {"no DISPLAY", {"--window"}, {{}, {"DISPLAY"}}, "lumetra: no X display: DISPLAY is not set"},
        {"display that is not there", {"--window"}, {{"DISPLAY=:4093"}, {}}, "lumetra: cannot open the X display :4093"},
        {"size for a window not its own", {"-root", "--size", "100x100"}, {}, "only a window of lumetra's own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.push_back("--defaults");
        Child& run = start(args, c.options);
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(fileText(run.err).find(c.message), std::string::npos) << fileText(run.err);
    }
}

// With standard error (or input, or output) closed, the X connection must not
// take its place: the refusal's message once went into the X socket and the
// saver hung in XCloseDisplay.
TEST_F(LiveSaverTest, ClosedStandardStreamsEndABadWindowAsOpenOnesDo)
{
    for (const std::vector<int>& closed : {std::vector<int>{2}, std::vector<int>{0, 1}, std::vector<int>{0, 1, 2}}) {
        SCOPED_TRACE(closed.size() == 1 ? "stderr" : closed.size() == 2 ? "stdin and stdout" : "all three");
        ChildOptions options;
        options.closedStreams = closed;
        Child& run = start({"--window-id", "0x1fffff0", "--defaults"}, options);
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.status, 2);
        if (closed.size() == 2) {
            EXPECT_NE(fileText(run.err).find("no such window"), std::string::npos) << fileText(run.err);
        }
    }
}

TEST_F(SixteenBitServerTest, OwnWindowTakesA32BitVisualAndShowsTheSameFrame)
{
    const fs::path shot = dir / "shot.png";
    const fs::path log = dir / "log";
    Child& run = start({"--window", "--defaults", "--seed", "4", "--size", "300x200", "--images-per-sec", "1000",
                        "--exit-after-ticks", "120", "--screenshot", shot.string(), "--event-log", log.string()});
    expectCleanEnd(run, "the run");
    EXPECT_EQ(differingPixels(readPng(shot), render({"--seed", "4", "--size", "300x200", "--ticks", "120"}, "r.png")), 0);
}

// Every TrueColor depth: the root window as XScreenSaver hands it over, and a
// window of lumetra's own where the screen has nothing deeper, show the frame
// that render writes, cut to the visual's bits per channel.
struct ScreenDepth {
    const char* name;
    std::vector<std::string> serverArgs;
    int redBits, greenBits, blueBits;
};

void PrintTo(const ScreenDepth& depth, std::ostream* out) { *out << depth.name; }

class ScreenDepthTest : public LiveSaverTest, public ::testing::WithParamInterface<ScreenDepth> {
protected:
    std::vector<std::string> serverArgs() const override { return GetParam().serverArgs; }
};

TEST_P(ScreenDepthTest, ShowsTheFrameCutToTheVisualsBits)
{
    const ScreenDepth& depth = GetParam();
    const std::vector<std::string> settings{"--seed", "31", "--images-per-sec", "1000", "--colour", "low",
                                            "--shapes", "all", "--object-size", "30"};
    struct Case {
        const char* name;
        std::vector<std::string> mode;
    };
    const Case cases[] = {{"-root", {"-root"}},
                          {"--window", {"--window", "--size", "320x240"}},
                          {"--window through XPutImage", {"--window", "--size", "320x240", "--no-shm"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path log = dir / "log";
        const fs::path shot = dir / "shot.png";
        std::vector<std::string> args = c.mode;
        args.insert(args.end(), {"--defaults", "--exit-after-ticks", "200", "--screenshot", shot.string(),
                                 "--event-log", log.string()});
        args.insert(args.end(), settings.begin(), settings.end());
        Child& run = start(args);
        expectCleanEnd(run, "the run");
        const std::string ready = waitForLog(log, "ready", 0);
        ASSERT_FALSE(ready.empty()) << fileText(log);
        const Window window = std::stoul(ready.substr(6), nullptr, 16);
        const int width = c.mode[0] == "-root" ? 640 : 320, height = c.mode[0] == "-root" ? 480 : 240;

        std::vector<std::string> renderArgs{"--size", std::to_string(width) + "x" + std::to_string(height), "--ticks",
                                            "200"};
        renderArgs.insert(renderArgs.end(), settings.begin(), settings.end());
        const Picture expected =
            reducedTo(render(renderArgs, "render.png"), depth.redBits, depth.greenBits, depth.blueBits);
        // What the probe read back from its window, and, for the root window,
        // what the screen itself shows.
        EXPECT_EQ(differingPixels(readPng(shot), expected), 0);
        if (c.mode[0] == "-root") {
            EXPECT_EQ(differingPixels(readWindow(display, window, 0, 0, width, height), expected), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, ScreenDepthTest,
    ::testing::Values(ScreenDepth{"depth15", {"-screen", "0", "640x480x15", "-extension", "Composite"}, 5, 5, 5},
                      ScreenDepth{"depth16", {"-screen", "0", "640x480x16", "-extension", "Composite"}, 5, 6, 5},
                      ScreenDepth{"depth30", {"-screen", "0", "640x480x30", "-extension", "Composite"}, 8, 8, 8}),
    [](const ::testing::TestParamInfo<ScreenDepth>& info) { return std::string(info.param.name); });

// A visual with a colormap (8-bit PseudoColor): XScreenSaver would start a
// saver that ends at once again and again, so in a window handed over the
// saver says why it draws nothing and stays until it is told to go.
class PseudoColorServerTest : public LiveSaverTest {
protected:
    std::vector<std::string> serverArgs() const override
    {
        return {"-screen", "0", "640x480x8", "-extension", "Composite"};
    }
};

TEST_F(PseudoColorServerTest, HandedOverWindowIsLeftUndrawnUntilTheEnd)
{
    const Window preview = makeWindow(20, 20, 200, 150, BlackPixel(display, DefaultScreen(display)));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool destroyPreview;
    };
    const Case cases[] = {
        {"-root, ended by SIGTERM", {"-root"}, false},
        {"--window-id, ended by its window going", {"-root", "--window-id", hex(preview)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture before = readWindow(display, DefaultRootWindow(display), 0, 0, 640, 480);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--defaults", "--images-per-sec", "1000"});
        Child& run = start(args);
        ASSERT_FALSE(waitForLine(run.err, [](const std::string& line) { return !line.empty(); }, exitWait).empty());
        EXPECT_NE(fileText(run.err).find("8-bit PseudoColor visual; lumetra draws only on TrueColor; drawing nothing "
                                         "until ended"),
                  std::string::npos)
            << fileText(run.err);
        // It stays, so that XScreenSaver does not start it again and again:
        // a server round trip later it still runs, and below it ends only
        // when its window goes or by the signal.
        EXPECT_EQ(differingPixels(readWindow(display, DefaultRootWindow(display), 0, 0, 640, 480), before), 0);
        EXPECT_TRUE(stillRunning(run)) << "it stays, so that XScreenSaver does not start it again and again";
        if (c.destroyPreview) {
            XDestroyWindow(display, preview);
            XSync(display, False);
            expectCleanEnd(run, c.name);
        } else {
            kill(run.pid, SIGTERM);
            ASSERT_TRUE(waitForExit(run, exitWait));
            EXPECT_EQ(run.signal, SIGTERM);
        }
    }
}

// The screen's 8-bit TrueColor visual (3, 3 and 2 bits, blue on top) serves a
// window of lumetra's own.
TEST_F(PseudoColorServerTest, OwnWindowTakesTheScreensTrueColorVisual)
{
    const fs::path shot = dir / "shot.png";
    const std::vector<std::string> settings{"--seed", "12", "--size", "200x150", "--images-per-sec", "1000"};
    std::vector<std::string> args{"--window", "--defaults", "--exit-after-ticks", "150", "--screenshot", shot.string()};
    args.insert(args.end(), settings.begin(), settings.end());
    Child& run = start(args);
    expectCleanEnd(run, "the run");
    std::vector<std::string> renderArgs{"--ticks", "150"};
    renderArgs.insert(renderArgs.end(), settings.begin(), settings.end());
    EXPECT_EQ(differingPixels(readPng(shot), reducedTo(render(renderArgs, "render.png"), 3, 3, 2)), 0);
}

// What XScreenSaver's settings program may put on the command line, from the
// settings description, is the whole of what the saver runs with: started by
// XScreenSaver (-root, a window id, or XSCREENSAVER_WINDOW set), it begins from
// its initial values, which are the description's defaults, and never reads
// the settings file that `lumetra config` wrote unless --settings names it.
namespace {
struct DescribedArgument {
    std::string words;               // as the description writes it, % for a number
    std::string control;             // number, select or boolean
    long low = 0, high = 0, initial = 0;
    bool initiallyOn = false;        // a boolean's default, or the select's first option
};

std::vector<DescribedArgument> describedArguments(const std::string& xml)
{
    std::vector<DescribedArgument> found;
    const std::regex number(R"re(<number[^>]*arg="([^"]*)"[^>]*low="(\d+)" high="(\d+)" default="(\d+)")re");
    for (std::sregex_iterator m(xml.begin(), xml.end(), number), last; m != last; ++m)
        found.push_back({(*m)[1], "number", std::stol((*m)[2]), std::stol((*m)[3]), std::stol((*m)[4]), false});
    const std::regex option(R"re(<option [^>]*arg-set="([^"]*)")re");
    bool first = true;
    for (std::sregex_iterator m(xml.begin(), xml.end(), option), last; m != last; ++m, first = false)
        found.push_back({(*m)[1], "select", 0, 0, 0, first});
    const std::regex boolean(R"re(<boolean [^>]*arg-(set|unset)="([^"]*)")re");
    for (std::sregex_iterator m(xml.begin(), xml.end(), boolean), last; m != last; ++m)
        found.push_back({(*m)[2], "boolean", 0, 0, 0, (*m)[1] == "unset"});
    return found;
}

std::vector<std::string> wordsOf(std::string arg, long value)
{
    const std::size_t percent = arg.find('%');
    if (percent != std::string::npos)
        arg.replace(percent, 1, std::to_string(value));
    std::vector<std::string> split;
    std::istringstream in(arg);
    for (std::string word; in >> word;)
        split.push_back(word);
    return split;
}

// What an argument does to the settings, as the dialog means it.
bool applyDescribed(const std::vector<std::string>& words, SaverSettings& settings)
{
    static const std::pair<const char*, std::uint32_t> shapes[] = {
        {"circle", ShapeCircle}, {"square", ShapeSquare}, {"triangle", ShapeTriangle}, {"star4", ShapeStar4},
        {"diamond", ShapeDiamond}, {"pyramid", ShapePyramid}, {"star6", ShapeStar6}, {"star8", ShapeStar8}};
    static const std::pair<const char*, std::uint32_t> rotations[] = {
        {"none", RotateNone}, {"clockwise", RotateClockwise}, {"anticlockwise", RotateAnticlockwise}};
    static const std::pair<const char*, std::uint32_t> zooms[] = {
        {"low", ZoomLow}, {"medium", ZoomMedium}, {"high", ZoomHigh}, {"very-high", ZoomVeryHigh},
        {"1-phase", ZoomOnePhase}, {"2-phase", ZoomTwoPhase}, {"4-phase", ZoomFourPhase},
        {"start-small", ZoomStartSmall}, {"start-large", ZoomStartLarge}};
    auto bit = [&](const auto& table, const std::string& name) -> std::uint32_t {
        for (const auto& [n, b] : table)
            if (name == n)
                return b;
        return 0;
    };
    const std::string& option = words[0];
    const std::string value = words.size() > 1 ? words[1] : "";
    if (option == "--images-per-sec")
        settings.stepInterval = stepIntervalFromImagesPerSec(static_cast<std::uint32_t>(std::stoul(value)));
    else if (option == "--object-size")
        settings.radiusFactor = radiusFactorFromPercent(static_cast<std::uint32_t>(std::stoul(value)));
    else if (option == "--end-delay")
        settings.endDelay = std::stoi(value);
    else if (option == "--colour")
        settings.colourOption = value == "high" ? 10 : value == "medium" ? 30 : 50;
    else if (option == "--connect-dots")
        settings.joinTheDots = 1;
    else if (option == "--fastest")
        settings.stepInterval = stepIntervalFromImagesPerSec(1000);
    else if (option == "--add-shapes" && bit(shapes, value))
        settings.objectShape |= bit(shapes, value);
    else if (option == "--remove-shapes" && bit(shapes, value))
        settings.objectShape &= ~bit(shapes, value);
    else if (option == "--add-rotations" && bit(rotations, value))
        settings.objectRotation |= bit(rotations, value);
    else if (option == "--remove-rotations" && bit(rotations, value))
        settings.objectRotation &= ~bit(rotations, value);
    else if (option == "--add-zoom" && bit(zooms, value))
        settings.zoomOption |= bit(zooms, value);
    else if (option == "--remove-zoom" && bit(zooms, value))
        settings.zoomOption &= ~bit(zooms, value);
    else
        return false;
    return true;
}

std::string settingsLine(const SaverSettings& settings)
{
    std::string line = "settings";
    for (StoredValue value : storedValuesInLoadOrder)
        line += std::string(" ") + storedValueName(value) + "=" + std::to_string(storedNumberOf(settings, value));
    return line;
}
} // namespace

TEST_F(LiveSaverTest, UnderXScreenSaverTheDescriptionsArgumentsAreTheWholeOfTheSettings)
{
    const std::vector<DescribedArgument> described = describedArguments(fileText(LUMETRA_XML));
    // numbers, colours, the top rate, connect dots, shapes, rotations, zoom
    ASSERT_EQ(described.size(), 3u + 3u + 1u + 1u + 8u + 3u + 9u);

    // The description's defaults are the saver's initial values.
    const SaverSettings initial;
    for (const DescribedArgument& argument : described) {
        SCOPED_TRACE(argument.words);
        SaverSettings changed = initial;
        if (argument.control == "number") {
            ASSERT_TRUE(applyDescribed(wordsOf(argument.words, argument.initial), changed));
            EXPECT_EQ(settingsLine(changed), settingsLine(initial)) << "the default is not the initial value";
        } else {
            ASSERT_TRUE(applyDescribed(wordsOf(argument.words, 0), changed)) << "an argument the saver does not know";
            // A box ticked by default unticks with its argument; one unticked ticks.
            EXPECT_EQ(settingsLine(changed) == settingsLine(initial), argument.control == "select" && argument.initiallyOn);
        }
    }

    // The dialog's own settings file, different in every value.
    const fs::path config = dir / "config";
    {
        Child made = spawn({LUMETRA_TOOL, "config", "--images-per-sec", "200", "--colour", "low", "--object-size", "20",
                            "--end-delay", "7", "--connect-dots", "--select-all"},
                           server.name(), dir, "config", ChildOptions{{"XDG_CONFIG_HOME=" + config.string()}, {}});
        ASSERT_TRUE(waitForExit(made, exitWait));
        ASSERT_EQ(made.status, 0) << fileText(made.err);
        ASSERT_TRUE(fs::exists(config / "lumetra" / "settings.reg"));
    }
    const Window preview = makeWindow(0, 0, 160, 120, 0);
    auto settingsOfRun = [&](std::vector<std::string> args, std::vector<std::string> environment) {
        const fs::path log = dir / "log";
        fs::remove(log);
        args.insert(args.end(), {"--exit-after-ticks", "0", "--event-log", log.string()});
        environment.push_back("XDG_CONFIG_HOME=" + config.string());
        Child& run = start(args, ChildOptions{environment, {}});
        EXPECT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.status, 0) << fileText(run.err);
        return waitForLog(log, "settings", 0);
    };
    struct Start {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> environment;
    };
    const Start starts[] = {
        {"-root", {"-root"}, {}},
        {"the preview", {"-root", "--window-id", hex(preview)}, {}},
        {"XSCREENSAVER_WINDOW", {"--window-id", hex(preview)}, {"XSCREENSAVER_WINDOW=" + hex(preview)}},
    };
    for (const Start& how : starts) {
        SCOPED_TRACE(how.name);
        EXPECT_EQ(settingsOfRun(how.args, how.environment), settingsLine(initial));
    }

    // Every argument the dialog can produce, each alone and then all together.
    std::vector<std::string> everything;
    SaverSettings all = initial;
    for (const DescribedArgument& argument : described) {
        std::vector<long> values{0};
        if (argument.control == "number")
            values = {argument.low, argument.high};
        for (long value : values) {
            const std::vector<std::string> words = wordsOf(argument.words, value);
            SCOPED_TRACE(argument.words + " " + std::to_string(value));
            SaverSettings expected = initial;
            applyDescribed(words, expected);
            std::vector<std::string> args{"-root"};
            args.insert(args.end(), words.begin(), words.end());
            EXPECT_EQ(settingsOfRun(args, {}), settingsLine(expected));
        }
        // The colours are one choice: the dialog gives one of them.
        const std::vector<std::string> words = wordsOf(argument.words, argument.high);
        if (argument.control == "select" && argument.initiallyOn)
            continue;
        if (argument.control == "select") {
            const auto given = std::find(everything.begin(), everything.end(), words[0]);
            if (given != everything.end())
                everything.erase(given, given + 2);
        }
        applyDescribed(words, all);
        everything.insert(everything.end(), words.begin(), words.end());
    }
    std::vector<std::string> args{"-root"};
    args.insert(args.end(), everything.begin(), everything.end());
    EXPECT_EQ(settingsOfRun(args, {}), settingsLine(all));

    // Past a number's end the saver refuses, with the dialog's own warning.
    for (const DescribedArgument& argument : described) {
        if (argument.control != "number")
            continue;
        std::vector<std::string> over{"-root"};
        // The pane's rate stops at 500, with a box for 1000 beside it; the saver takes up to 1000.
        const long past = argument.words.rfind("--images-per-sec", 0) == 0 ? 1001 : argument.high + 1;
        const auto words = wordsOf(argument.words, past);
        over.insert(over.end(), words.begin(), words.end());
        Child& run = start(over);
        ASSERT_TRUE(waitForExit(run, exitWait));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(fileText(run.err).find("Entry must be between"), std::string::npos) << fileText(run.err);
    }

    // Named on the command line, a settings file is read: the one exception.
    const std::string fromFile = settingsOfRun(
        {"-root", "--settings", (config / "lumetra" / "settings.reg").string()}, {});
    EXPECT_NE(fromFile, settingsLine(initial));
    EXPECT_NE(fromFile.find("JoinTheDots=1"), std::string::npos) << fromFile;
    // And a window of lumetra's own reads the user's file, as render does.
    EXPECT_EQ(settingsOfRun({"--window", "--size", "100x100"}, {}), fromFile);
}

} // namespace lumetra
