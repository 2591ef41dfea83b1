// Lumetra under Debian's XScreenSaver, as a user meets it: the daemon runs as
// an ordinary user with a home of its own whose ~/.xscreensaver lists
// "lumetra -root"; activating it shows the figure, deactivating it leaves no
// lumetra behind, twenty times over, and the daemon sees each saver it stops
// die by its signal.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "x11_session.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

constexpr double guard = 20; // against a hang, not a measure of speed
// The daemon refuses to run as root; CI runs the suites as root on a
// throw-away machine, so there the daemon is nobody's.
constexpr uid_t nobody = 65534;
// A screen that the settings pane fits on, its buttons and all.
const std::vector<std::string> paneScreen{"-screen", "0", "1280x1024x24"};

class XScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (system("command -v Xvfb >/dev/null && command -v xscreensaver >/dev/null && "
                   "command -v xscreensaver-command >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb and Debian's xscreensaver are needed";
        // The daemon looks in XScreenSaver's folder of savers before PATH: an
        // installed lumetra there would run in place of this build's.
        const fs::path installed = "/usr/libexec/xscreensaver/lumetra";
        if (fs::exists(fs::symlink_status(installed)))
            GTEST_FAIL() << installed.string() << " (the installed package's) runs under the daemon in place of this "
                         << "build's lumetra; remove it (apt-get purge lumetra) to run these tests";
        // A parameterised test's name has a slash: one folder all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir = fs::temp_directory_path() / ("lumetra-xss-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir);
        home = dir / "home";
        fs::create_directories(home / "bin");
        // The daemon's user may not reach the build tree: the program goes into its home.
        program = home / "bin" / "lumetra";
        fs::copy_file(LUMETRA_TOOL, program);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }

    // The file as XScreenSaver's settings program writes it, with these
    // entries in its list of savers (each a whole line, ending in \n\).
    static std::string preferences(const std::string& entries, int selected = 0)
    {
        return "# XScreenSaver Preferences File\n"
               "# Written by xscreensaver-settings 6.06 for the suite.\n"
               "mode:\t\tone\n"
               "selected:\t" + std::to_string(selected) + "\n"
               "lock:\t\tFalse\n"
               "splash:\t\tFalse\n"
               "fade:\t\tFalse\n"
               "unfade:\t\tFalse\n"
               "programs:\t\t\t\t\t\\\n" + entries + "\n"
               "pointerHysteresis:\t10\n";
    }
    static std::string entry(const std::string& command) { return "\t\t" + command + "\t\t\t\\n\\\n"; }

    // Writes ~/.xscreensaver, starts the X server and the daemon, and waits
    // until the daemon answers.
    void begin(const std::string& file = preferences(entry("lumetra -root")),
               const std::vector<std::string>& serverArgs = {"-screen", "0", "800x600x24"})
    {
        std::string error;
        ASSERT_TRUE(server.start(serverArgs, error)) << error;
        // @DISPLAY@: the server's name, known only now.
        std::string text = file;
        for (std::size_t at; (at = text.find("@DISPLAY@")) != std::string::npos;)
            text.replace(at, 9, server.name());
        std::ofstream(home / ".xscreensaver") << text;
        giveHomeToUser();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        daemon = asUser({"xscreensaver", "-no-splash", "-verbose"}, "daemon");
        bool answering = false;
        for (double waited = 0; waited < guard && !answering; waited += 0.1) {
            Child probe = asUser({"xscreensaver-command", "-time"}, "time");
            answering = waitForExit(probe, guard) && probe.status == 0;
            if (!answering)
                sleepSeconds(0.1);
        }
        ASSERT_TRUE(answering) << fileText(daemon.err);
    }

    void giveHomeToUser()
    {
        if (getuid() != 0)
            return;
        for (const auto& entry : fs::recursive_directory_iterator(home))
            chown(entry.path().c_str(), nobody, nobody);
        chown(home.c_str(), nobody, nobody);
    }

    void TearDown() override
    {
        for (Child& child : helpers)
            killChild(child);
        killChild(daemon);
        for (pid_t pid : lumetraProcesses())
            kill(pid, SIGKILL);
        if (display)
            XCloseDisplay(display);
        server.stop();
        if (!HasFailure())
            fs::remove_all(dir);
    }

    // Runs a program as the daemon's user, with the scratch home.
    Child asUser(std::vector<std::string> argv, const std::string& tag)
    {
        if (getuid() == 0)
            argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        ChildOptions options;
        options.setEnvironment = {"HOME=" + home.string(), "PATH=" + (home / "bin").string() + ":/usr/bin:/bin"};
        return spawn(argv, server.name(), dir, tag, options);
    }

    void command(const std::string& what)
    {
        std::vector<std::string> words{"xscreensaver-command"};
        std::istringstream split(what);
        for (std::string word; split >> word;)
            words.push_back(word);
        Child child = asUser(words, "command");
        ASSERT_TRUE(waitForExit(child, guard));
        ASSERT_EQ(child.status, 0) << what << ": " << fileText(child.err);
    }

    // The processes running the copy of lumetra in the scratch home.
    std::vector<pid_t> lumetraProcesses() const
    {
        std::vector<pid_t> found;
        DIR* proc = opendir("/proc");
        if (!proc)
            return found;
        while (const dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0)
                continue;
            std::error_code ignored;
            // A process that has ended but not been reaped has no program any more.
            if (fs::read_symlink("/proc/" + std::string(entry->d_name) + "/exe", ignored) == program)
                found.push_back(pid);
        }
        closedir(proc);
        return found;
    }

    bool waitForLumetra(bool running)
    {
        for (double waited = 0; waited < guard; waited += 0.02) {
            if (lumetraProcesses().empty() != running)
                return true;
            sleepSeconds(0.02);
        }
        return false;
    }

    long litPixels()
    {
        const Picture screen = readWindow(display, DefaultRootWindow(display), 0, 0, 800, 600);
        return static_cast<long>(std::count_if(screen.pixels.begin(), screen.pixels.end(),
                                               [](std::uint32_t pixel) { return pixel != 0; }));
    }


    // What ~/.xscreensaver's list runs for lumetra: its entry's words, one
    // space apart; empty when there is none.
    std::string lumetraEntry()
    {
        const std::string text = fileText(home / ".xscreensaver");
        const std::size_t at = text.find("lumetra -root");
        if (at == std::string::npos)
            return "";
        std::string words;
        bool space = false;
        for (std::size_t i = at; i < text.size() && text.compare(i, 2, "\\n") != 0; ++i) {
            if (text.compare(i, 2, "\\\n") == 0) {
                ++i;
                space = true;
                continue;
            }
            if (text[i] == ' ' || text[i] == '\t') {
                space = true;
                continue;
            }
            if (space && !words.empty())
                words += ' ';
            space = false;
            words += text[i];
        }
        return words;
    }

    // xdotool's answer, one word per line of its output.
    std::vector<std::string> xdotool(const std::vector<std::string>& args)
    {
        std::vector<std::string> words{"xdotool"};
        words.insert(words.end(), args.begin(), args.end());
        Child child = spawn(words, server.name(), dir, "xdotool");
        EXPECT_TRUE(waitForExit(child, guard));
        return linesOf(child.out);
    }

    std::vector<std::string> visibleWindows(const std::string& name)
    {
        return xdotool({"search", "--onlyvisible", "--name", name});
    }

    // A window manager, as a user's session has, and XScreenSaver's settings
    // program reading the settings descriptions with lumetra's among them
    // (its folder is fixed: a mount namespace of its own gives it one).
    void startSettingsProgram()
    {
        ASSERT_EQ(getuid(), 0u) << "the settings program's folder of descriptions needs a mount namespace";
        const fs::path config = dir / "config";
        fs::create_directories(config);
        for (const auto& file : fs::directory_iterator("/usr/share/xscreensaver/config"))
            fs::copy_file(file.path(), config / file.path().filename(), fs::copy_options::overwrite_existing);
        fs::copy_file(LUMETRA_XML, config / "lumetra.xml", fs::copy_options::overwrite_existing);
        helpers.push_back(asUser({"openbox"}, "openbox"));
        const std::string environment = "HOME=" + home.string() + " PATH=" + (home / "bin").string() + ":/usr/bin:/bin";
        helpers.push_back(spawn({"unshare", "-m", "--propagation", "private", "sh", "-c",
                                 "mount --bind \"$0\" /usr/share/xscreensaver/config && exec setpriv --reuid=65534 "
                                 "--regid=65534 --clear-groups env " + environment + " xscreensaver-settings",
                                 config.string()},
                                server.name(), dir, "settings"));
    }

    // Opens Lumetra's pane from the main window, which shows Lumetra (the
    // one selected): Settings... by its key. The pane opens with the focus in
    // its first box, the images per second, whose text is selected.
    std::string openPane()
    {
        const std::string title = "XScreenSaver: Lumetra Settings";
        std::vector<std::string> shown;
        for (double waited = 0; waited < guard && shown.size() != 1; waited += 0.1) {
            shown = visibleWindows(title);
            if (shown.size() != 1)
                sleepSeconds(0.1);
        }
        if (shown.size() != 1) {
            ADD_FAILURE() << "no main window showing Lumetra: " << fileText(dir / "settings.err");
            return "";
        }
        const std::string main = shown[0];
        xdotool({"windowactivate", "--sync", main});
        xdotool({"key", "alt+s"});
        std::string pane;
        for (double waited = 0; waited < guard && pane.empty(); waited += 0.1) {
            for (const std::string& window : visibleWindows(title))
                if (window != main && xdotool({"getactivewindow"}) == std::vector<std::string>{window})
                    pane = window;
            if (pane.empty())
                sleepSeconds(0.1);
        }
        EXPECT_FALSE(pane.empty()) << "the pane did not open";
        return pane;
    }

    // Presses Save, the pane's last button (its bottom-right corner), and
    // waits for ~/.xscreensaver to be written.
    void save(const std::string& pane)
    {
        const std::string before = fileText(home / ".xscreensaver");
        int width = 0, height = 0;
        for (const std::string& line : xdotool({"getwindowgeometry", "--shell", pane})) {
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0)
                height = std::stoi(line.substr(7));
        }
        ASSERT_GT(width, 100);
        xdotool({"mousemove", "--window", pane, std::to_string(width - 50), std::to_string(height - 20), "click", "1"});
        for (double waited = 0; waited < guard && fileText(home / ".xscreensaver") == before; waited += 0.05)
            sleepSeconds(0.05);
        if (fileText(home / ".xscreensaver") == before) {
            // What the screen showed, kept with the test's folder.
            Child shot = spawn({"sh", "-c", "xwd -root -silent > \"$0\"", (dir / "unsaved.xwd").string()},
                               server.name(), dir, "xwd");
            waitForExit(shot, guard);
            FAIL() << "Save wrote nothing; the screen is in " << (dir / "unsaved.xwd");
        }
    }

    fs::path dir, home, program;
    XvfbServer server;
    Display* display = nullptr;
    Child daemon;
    std::vector<Child> helpers; // the window manager, the settings program
};
} // namespace

TEST_F(XScreenSaverTest, ActivatedItShowsTheFigureAndStoppedItEndsByItsSignal)
{
    begin();
    command("-activate");
    ASSERT_TRUE(waitForLumetra(true)) << fileText(daemon.err);
    bool drawn = false;
    for (double waited = 0; waited < guard && !drawn; waited += 0.1) {
        drawn = litPixels() > 2000;
        sleepSeconds(0.1);
    }
    EXPECT_TRUE(drawn) << "a figure on the screen";

    // Selecting it again stops the saver the way the daemon stops every
    // one (the first of its list, which may have grown by the daemon's own
    // savers), and starts it again.
    const std::vector<pid_t> first = lumetraProcesses();
    command("-select 1");
    const std::string stopped = waitForLine(
        daemon.err, [](const std::string& line) { return line.find("(lumetra) exited") != std::string::npos; }, guard);
    EXPECT_NE(stopped.find("exited normally with SIGTERM"), std::string::npos) << stopped;
    EXPECT_EQ(fileText(daemon.err).find("abnormally"), std::string::npos) << fileText(daemon.err);
    ASSERT_TRUE(waitForLumetra(true));
    EXPECT_NE(lumetraProcesses(), first);

    command("-deactivate");
    EXPECT_TRUE(waitForLumetra(false)) << "lumetra still running after the deactivation";
}

TEST_F(XScreenSaverTest, TwentyActivationsInARowLeaveNoProcessBehind)
{
    begin();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("activation " + std::to_string(round + 1));
        command("-activate");
        ASSERT_TRUE(waitForLumetra(true)) << fileText(daemon.err);
        command("-deactivate");
        ASSERT_TRUE(waitForLumetra(false)) << "lumetra still running after the deactivation";
    }
    sleepSeconds(0.5);
    EXPECT_TRUE(lumetraProcesses().empty());
    EXPECT_EQ(fileText(daemon.err).find("abnormally"), std::string::npos) << fileText(daemon.err);
}


// The pane's rate: every rate the saver runs can be set, and is saved as it
// was typed (the default, 50, is left out of the line, as every default is).
TEST_F(XScreenSaverTest, SettingsPaneSavesEveryRateExactly)
{
    if (system("command -v openbox >/dev/null && command -v xdotool >/dev/null && "
               "command -v xscreensaver-settings >/dev/null") != 0)
        GTEST_SKIP() << "openbox, xdotool and xscreensaver-settings are needed";
    begin(preferences(entry("lumetra -root")), paneScreen);
    for (const char* rate : {"1", "7", "50", "99", "200", "333", "500", "1000"}) {
        SCOPED_TRACE(std::string("images per second: ") + rate);
        std::ofstream(home / ".xscreensaver") << preferences(entry("lumetra -root"));
        giveHomeToUser();
        startSettingsProgram();
        const std::string pane = openPane();
        ASSERT_FALSE(pane.empty());
        if (std::string(rate) == "1000") {
            // Over 500 every rate runs as 1000 (an image each millisecond): its box.
            xdotool({"key", "Tab", "space"});
        } else {
            xdotool({"type", rate});
            xdotool({"key", "Tab"});
        }
        save(pane);
        const std::string expected = std::string(rate) == "1000" ? "lumetra -root --fastest --colour high"
                                     : std::string(rate) == "50"
                                         ? "lumetra -root --colour high"
                                         : std::string("lumetra -root --images-per-sec ") + rate + " --colour high";
        EXPECT_EQ(lumetraEntry(), expected);
        killChild(helpers.back());
        killChild(helpers.front());
        helpers.clear();
    }
}

// The pane opens with the focus in the rate's box; ticking other boxes
// commits that box's text, which must stay the default it shows. From the
// rate's box the keyboard's focus goes to the box for 1000, the object size,
// the completion delay, the colour, Connect Dots, then Circle.
TEST_F(XScreenSaverTest, TickingBoxesLeavesTheDefaultRateAlone)
{
    if (system("command -v openbox >/dev/null && command -v xdotool >/dev/null && "
               "command -v xscreensaver-settings >/dev/null") != 0)
        GTEST_SKIP() << "openbox, xdotool and xscreensaver-settings are needed";
    begin(preferences(entry("lumetra -root")), paneScreen);
    startSettingsProgram();
    const std::string pane = openPane();
    ASSERT_FALSE(pane.empty());
    xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Tab", "space"});
    save(pane);
    EXPECT_EQ(lumetraEntry(), "lumetra -root --colour high --connect-dots --remove-shapes circle");
}

// --settings FILE on the programs line is one of the pane's own: a save keeps it.
TEST_F(XScreenSaverTest, SettingsPaneKeepsTheLinesSettingsFile)
{
    if (system("command -v openbox >/dev/null && command -v xdotool >/dev/null && "
               "command -v xscreensaver-settings >/dev/null") != 0)
        GTEST_SKIP() << "openbox, xdotool and xscreensaver-settings are needed";
    const std::string file = (home / "lum.reg").string();
    begin(preferences(entry("lumetra -root --settings " + file + " --object-size 20")), paneScreen);
    startSettingsProgram();
    const std::string pane = openPane();
    ASSERT_FALSE(pane.empty());
    xdotool({"key", "Tab", "space"});
    save(pane);
    const std::string saved = lumetraEntry();
    EXPECT_NE(saved.find("--settings " + file), std::string::npos) << saved;
    EXPECT_NE(saved.find("--object-size 20"), std::string::npos) << saved;
    EXPECT_NE(saved.find("--fastest"), std::string::npos) << saved;
    EXPECT_EQ(fileText(daemon.err).find("no match"), std::string::npos);
    EXPECT_EQ(fileText(dir / "settings.err").find("no match"), std::string::npos) << fileText(dir / "settings.err");
}

// The options that every saver of XScreenSaver takes, on the programs line:
// the saver runs and stays, where a refusal had the daemon start it again
// and again.
class StandardOptionTest : public XScreenSaverTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StandardOptionTest, RunsUnderTheDaemonWithoutARelaunch)
{
    const std::string option = GetParam();
    begin(preferences(entry("lumetra -root " + option)));
    command("-activate");
    ASSERT_TRUE(waitForLumetra(true)) << fileText(daemon.err);
    bool drawn = false;
    for (double waited = 0; waited < guard && !drawn; waited += 0.05) {
        drawn = litPixels() > 2000;
        if (!drawn)
            sleepSeconds(0.05);
    }
    EXPECT_TRUE(drawn) << "a figure on the screen";
    EXPECT_EQ(lumetraProcesses().size(), 1u);
    EXPECT_EQ(fileText(daemon.err).find("(lumetra) exited"), std::string::npos) << fileText(daemon.err);

    const Picture screen = readWindow(display, DefaultRootWindow(display), 0, 0, 800, 600);
    if (option == "-mono") {
        const long coloured = std::count_if(screen.pixels.begin(), screen.pixels.end(), [](std::uint32_t pixel) {
            return pixel != 0 && pixel != 0xFFFFFF;
        });
        EXPECT_EQ(coloured, 0) << "white on black";
    }
    if (option == "-fps") {
        // The figures in the corner, white on a black box, once a second is measured.
        auto cornerText = [&] {
            const Picture corner = readWindow(display, DefaultRootWindow(display), 0, 0, 60, 30);
            return std::count(corner.pixels.begin(), corner.pixels.end(), 0xFFFFFFu);
        };
        long white = 0;
        for (double waited = 0; waited < guard && white < 20; waited += 0.05) {
            white = cornerText();
            if (white < 20)
                sleepSeconds(0.05);
        }
        EXPECT_GE(white, 20);
    }
    command("-deactivate");
    EXPECT_TRUE(waitForLumetra(false));
}

INSTANTIATE_TEST_SUITE_P(EveryHacksOptions, StandardOptionTest,
                         ::testing::Values("-fps", "-install", "-visual default", "-display @DISPLAY@", "-mono", "-sync",
                                           "-geometry 640x480+10+10", "-delay 20000"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c && *c != ' '; ++c)
                                 if (*c != '-')
                                     name += *c;
                             return name;
                         });

// One saver per screen, started in the same second: each draws its own figure.
TEST_F(XScreenSaverTest, TwoScreensDrawDifferentFigures)
{
    begin(preferences(entry("lumetra -root")), {"-screen", "0", "640x480x24", "-screen", "1", "640x480x24"});
    ASSERT_EQ(ScreenCount(display), 2);
    command("-activate");
    bool both = false;
    for (double waited = 0; waited < guard && !both; waited += 0.05) {
        both = lumetraProcesses().size() == 2;
        if (!both)
            sleepSeconds(0.05);
    }
    ASSERT_TRUE(both) << fileText(daemon.err);
    Picture screens[2];
    auto lit = [](const Picture& p) {
        return std::count_if(p.pixels.begin(), p.pixels.end(), [](std::uint32_t pixel) { return pixel != 0; });
    };
    for (double waited = 0; waited < guard; waited += 0.05) {
        for (int i = 0; i < 2; ++i)
            screens[i] = readWindow(display, RootWindow(display, i), 0, 0, 640, 480);
        if (lit(screens[0]) > 8000 && lit(screens[1]) > 8000)
            break;
        sleepSeconds(0.05);
    }
    ASSERT_GT(lit(screens[0]), 8000);
    ASSERT_GT(lit(screens[1]), 8000);
    // The same figure a few ticks apart would differ by a few hundred pixels.
    EXPECT_GT(differingPixels(screens[0], screens[1]), 8000);
}

// `lumetra xscreensaver add` as the user runs it: Lumetra joins the list that
// the daemon runs and the settings program shows, every other byte kept, and
// `remove` gives the file back.
TEST_F(XScreenSaverTest, AddPutsItInTheListThatTheDaemonAndTheSettingsProgramRead)
{
    // Two savers of the user's, the third (selected: 2, counting from 0) to be Lumetra.
    const std::string original = preferences(entry("maze -root") + entry("helix -root"), 2);
    begin(original, paneScreen);

    Child added = asUser({program.string(), "xscreensaver", "add"}, "add");
    ASSERT_TRUE(waitForExit(added, guard));
    ASSERT_EQ(added.status, 0) << fileText(added.err);
    EXPECT_NE(fileText(added.out).find("reopen xscreensaver-settings"), std::string::npos) << fileText(added.out);
    const std::string edited = fileText(home / ".xscreensaver");
    EXPECT_EQ(fileText(home / ".xscreensaver.lumetra-backup"), original);
    const std::string list = entry("maze -root") + entry("helix -root");
    EXPECT_EQ(edited.substr(0, edited.find(list) + list.size()), original.substr(0, original.find(list) + list.size()));
    EXPECT_EQ(lumetraEntry(), "lumetra -root");

    // Twice is once.
    Child again = asUser({program.string(), "xscreensaver", "add"}, "again");
    ASSERT_TRUE(waitForExit(again, guard));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(fileText(home / ".xscreensaver"), edited);

    // The daemon reads the changed file by itself: the third saver is Lumetra.
    bool running = false;
    for (double waited = 0; waited < guard && !running; waited += 0.25) {
        Child selected = asUser({"xscreensaver-command", "-select", "3"}, "select");
        waitForExit(selected, guard);
        for (double w = 0; w < 1 && !running; w += 0.05) {
            running = !lumetraProcesses().empty();
            if (!running)
                sleepSeconds(0.05);
        }
    }
    EXPECT_TRUE(running) << fileText(daemon.err);
    command("-deactivate");
    ASSERT_TRUE(waitForLumetra(false));

    if (getuid() == 0 && system("command -v openbox >/dev/null && command -v xdotool >/dev/null && "
                                "command -v xscreensaver-settings >/dev/null") == 0) {
        // The settings program opens on the selected saver: Lumetra, from the list.
        startSettingsProgram();
        EXPECT_FALSE(openPane().empty());
    }

    Child removed = asUser({program.string(), "xscreensaver", "remove"}, "remove");
    ASSERT_TRUE(waitForExit(removed, guard));
    EXPECT_EQ(removed.status, 0) << fileText(removed.err);
    EXPECT_EQ(fileText(home / ".xscreensaver"), original);
}

} // namespace lumetra
