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

class XScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (system("command -v Xvfb >/dev/null && command -v xscreensaver >/dev/null && "
                   "command -v xscreensaver-command >/dev/null") != 0)
            GTEST_SKIP() << "Xvfb and Debian's xscreensaver are needed";
        dir = fs::temp_directory_path() /
              ("lumetra-xss-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        home = dir / "home";
        fs::create_directories(home / "bin");
        // The daemon's user may not reach the build tree: the program goes into its home.
        program = home / "bin" / "lumetra";
        fs::copy_file(LUMETRA_TOOL, program);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        std::ofstream(home / ".xscreensaver") << "# XScreenSaver Preferences File\n"
                                                 "# Written by xscreensaver-settings 6.06 for the suite.\n"
                                                 "mode:\t\tone\n"
                                                 "selected:\t0\n"
                                                 "lock:\t\tFalse\n"
                                                 "splash:\t\tFalse\n"
                                                 "fade:\t\tFalse\n"
                                                 "unfade:\t\tFalse\n"
                                                 "programs:\t\t\t\t\t\\\n"
                                                 "\t\tlumetra -root\t\t\t\\n\\\n\n";
        if (getuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(home))
                chown(entry.path().c_str(), nobody, nobody);
            chown(home.c_str(), nobody, nobody);
        }
        std::string error;
        ASSERT_TRUE(server.start({"-screen", "0", "800x600x24"}, error)) << error;
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        daemon = asUser({"xscreensaver", "-no-splash", "-verbose"}, "daemon");
        const auto deadline = guard;
        bool answering = false;
        for (double waited = 0; waited < deadline && !answering; waited += 0.1) {
            Child probe = asUser({"xscreensaver-command", "-time"}, "time");
            answering = waitForExit(probe, guard) && probe.status == 0;
            if (!answering)
                sleepSeconds(0.1);
        }
        ASSERT_TRUE(answering) << fileText(daemon.err);
    }

    void TearDown() override
    {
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

    fs::path dir, home, program;
    XvfbServer server;
    Display* display = nullptr;
    Child daemon;
};
} // namespace

TEST_F(XScreenSaverTest, ActivatedItShowsTheFigureAndStoppedItEndsByItsSignal)
{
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

} // namespace lumetra
